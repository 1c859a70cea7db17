#include "tools/tolvane/command_line.h"

#include <CLI/CLI.hpp>

#include <chrono>
#include <sstream>

#include "tools/tolvane/apparent_place.h"
#include "tools/tolvane/argument_checks.h"
#include "tools/tolvane/coordinate_parser.h"

namespace tolvane::cli {
namespace {

// The longest a goto, park or unpark is followed, in minutes.
constexpr double LongestTimeLimitMinutes = 24.0 * 60.0;

struct TrackingName {
    const char* name;
    TrackingChoice choice;
    const char* description;
};

constexpr TrackingName TrackingNames[] = {
    {"sidereal", TrackingChoice::Sidereal, "Track at the sidereal rate"},
    {"lunar", TrackingChoice::Lunar, "Track at the lunar rate"},
    {"solar", TrackingChoice::Solar, "Track at the solar rate"},
    {"king", TrackingChoice::King, "Track at the King rate"},
    {"off", TrackingChoice::Off, "Stop tracking"},
};

enum class Scope { Program, ShellLine };

void defineLinkOptions(CLI::App& app, Request& request) {
    app.add_option("--port", request.link.port,
                   "Serial device of the mount, e.g. /dev/ttyUSB0. Without it the stored "
                   "\"PortName\" is used; without either a built-in simulator starts on a "
                   "pseudo-terminal")
        ->type_name("DEVICE")
        ->each([&request](const std::string&) { request.link.portGiven = true; });
    app.add_option("--settings", request.link.settingsPath,
                   "Settings file (default ~/.config/tolvane/settings.ini)")
        ->type_name("FILE");
    app.add_option("--site", [&request](const CLI::results_t& values) {
           request.siteLatitudeText = values.at(0);
           request.siteLongitudeText = values.at(1);
           return true;
       }, "Observing site in decimal degrees: latitude north-positive, longitude EAST-positive "
          "(the host facade hands the driver the west-positive value). Sent to the mount with "
          "--push-time-site")
        ->type_name("LAT LON")
        ->expected(2);
    app.add_flag("--push-time-site", request.link.pushTimeSite,
                 "Push daylight saving, UTC offset, date, time and site to the mount on link "
                 "(sets \"SetDateTimeData\" to 1 for this run only; a stored 1 does the same)");
    app.add_option("--plugin", request.link.pluginPath,
                   "The plug-in library (default: found beside the command)")
        ->type_name("FILE");
    app.add_option("--log", request.link.logPath, "Append the driver's log lines to FILE")
        ->type_name("FILE");
    app.add_option("--utc-offset", request.timeZoneText,
                   "Standard offset from UTC in hours pushed to the mount (default: the system's)")
        ->type_name("HOURS");
    app.add_option("--daylight-saving", request.daylightSavingText,
                   "Whether daylight saving is in effect, pushed to the mount (default: the system's)")
        ->type_name("on|off");
    app.add_option("--time-limit", request.timeLimitText,
                   "Minutes to follow a goto, park or unpark before giving up (default 10)")
        ->type_name("MINUTES");
}

void defineSubcommands(CLI::App& app, Request& request, Scope scope) {
    const auto chosen = [&request](Subcommand subcommand) {
        return [&request, subcommand] { request.subcommand = subcommand; };
    };
    app.add_subcommand("info", "Model, firmware, device name and driver version")
        ->callback(chosen(Subcommand::Info));
    app.add_subcommand("status",
                       "The status panel's texts, the site, RA/Dec, pier side and tracking rate")
        ->callback(chosen(Subcommand::Status));

    const auto targetOptions = [&request](CLI::App* subcommand) {
        subcommand->add_option("RA", request.raText, "Right ascension, JNow unless --j2000")
            ->required();
        subcommand->add_option("DEC", request.decText, "Declination, JNow unless --j2000")
            ->required();
        subcommand->add_flag("--j2000", request.j2000,
                             "RA DEC are catalogue (J2000) coordinates: turned into the "
                             "apparent place of now before they are sent");
    };
    auto* slew = app.add_subcommand(
        "goto", "Slew to RA DEC and follow the slew to its end. RA DEC are JNow (the "
                "apparent place of the date, as the mount counts them); RA in hours "
                "(05h35m17s, 05:35:17, 5h 35m 17.3s or 5.588), Dec in degrees (-05d23m28s, "
                "-05:23:28, -5°23′28″, -5°23'28\" or -5.391)");
    targetOptions(slew);
    slew->callback(chosen(Subcommand::Goto));

    auto* sync = app.add_subcommand(
        "sync", "Tell the mount it points at RA DEC (JNow unless --j2000; same forms as goto)");
    targetOptions(sync);
    sync->callback(chosen(Subcommand::Sync));

    app.add_subcommand("abort", "Stop every motion")->callback(chosen(Subcommand::Abort));

    auto* track = app.add_subcommand("track", "Choose the tracking rate");
    track->require_subcommand(1);
    track->callback(chosen(Subcommand::Track));
    for (const TrackingName& entry : TrackingNames) {
        const TrackingChoice choice = entry.choice;
        track->add_subcommand(entry.name, entry.description)->callback([&request, choice] {
            request.tracking = choice;
        });
    }
    auto* custom = track->add_subcommand(
        "custom", "Track at a custom rate. RA_RATE: arcseconds per second short of sidereal, "
                  "as the host counts it (0 sidereal, 0.549 lunar, 15.041 RA axis still); "
                  "DEC_RATE: arcseconds per second");
    custom->add_option("RA_RATE", request.raRateText, "RA rate")->required();
    custom->add_option("DEC_RATE", request.decRateText, "Dec rate")->required();
    custom->callback([&request] { request.tracking = TrackingChoice::Custom; });

    app.add_subcommand("park", "Park the mount and wait until it is parked")
        ->callback(chosen(Subcommand::Park));
    app.add_subcommand("unpark", "Unpark the mount and wait until it is unparked")
        ->callback(chosen(Subcommand::Unpark));

    auto* jog = app.add_subcommand(
        "jog", "Move one axis for SECONDS: DIRECTION n|s|e|w, RATE one of 1x 2x 8x 16x 64x 128x "
               "256x or its index 0-6");
    jog->add_option("DIRECTION", request.directionText, "n, s, e or w")->required();
    jog->add_option("RATE", request.jogRateText, "Rate name or index")->required();
    jog->add_option("SECONDS", request.jogSecondsText, "How long, in seconds")->required();
    jog->callback(chosen(Subcommand::Jog));

    app.add_subcommand("settings", "Open the driver's settings dialog (needs Qt and a display)")
        ->callback(chosen(Subcommand::Settings));
    if (scope == Scope::ShellLine) return;
    app.add_subcommand("shell", "An interactive prompt that keeps the link open")
        ->callback(chosen(Subcommand::Shell));
    app.add_subcommand("demo",
                       "A short tour against the built-in simulator (or --port, when given)")
        ->callback(chosen(Subcommand::Demo));
}

// Reads every argument a subcommand needs; the first problem wins.
std::string checkedRequest(Request& request) {
    if (request.link.portGiven) {
        const std::string problem = portProblem(request.link.port);
        if (!problem.empty()) return problem;
    }
    if (!request.siteLatitudeText.empty() || !request.siteLongitudeText.empty()) {
        const auto site = readSite(request.siteLatitudeText, request.siteLongitudeText);
        if (!site.ok()) return site.problem;
        request.link.site = site.value;
    }
    if (!request.timeLimitText.empty()) {
        const auto minutes = readDuration(request.timeLimitText, "--time-limit",
                                          LongestTimeLimitMinutes, "minutes");
        if (!minutes.ok()) return minutes.problem;
        request.timeLimitSeconds = minutes.value * 60.0;
    }
    if (!request.timeZoneText.empty()) {
        const auto hours = readRate(request.timeZoneText, "--utc-offset");
        if (!hours.ok() || hours.value < -12.0 || hours.value > 14.0)
            return "--utc-offset " + request.timeZoneText + " is not a number of hours from -12 to +14";
        request.link.timeZoneHours = hours.value;
    }
    if (!request.daylightSavingText.empty()) {
        const auto inEffect = readOnOff(request.daylightSavingText);
        if (!inEffect.ok()) return "--daylight-saving " + inEffect.problem;
        request.link.daylightSaving = inEffect.value;
    }
    switch (request.subcommand) {
    case Subcommand::Goto:
    case Subcommand::Sync: {
        const AngleArgument ra = readRightAscension(request.raText);
        if (!ra.ok()) return ra.problem;
        const AngleArgument dec = readDeclination(request.decText);
        if (!dec.ok()) return dec.problem;
        request.ra = ra.value;
        request.dec = dec.value;
        if (!request.j2000) return "";
        const auto apparent = apparentPlace({ra.value, dec.value}, std::chrono::system_clock::now());
        if (!apparent) return "the system clock gives a date the J2000 conversion cannot take";
        request.ra = apparent->raHours;
        request.dec = apparent->decDegrees;
        return "";
    }
    case Subcommand::Track: {
        if (request.tracking != TrackingChoice::Custom) return "";
        const auto ra = readRate(request.raRateText, "RA rate");
        if (!ra.ok()) return ra.problem;
        const auto dec = readRate(request.decRateText, "Dec rate");
        if (!dec.ok()) return dec.problem;
        request.raRate = ra.value;
        request.decRate = dec.value;
        return customRateProblem(ra.value);
    }
    case Subcommand::Jog: {
        const auto direction = readJogDirection(request.directionText);
        if (!direction.ok()) return direction.problem;
        const auto seconds = readDuration(request.jogSecondsText, "jog time", LongestJogSeconds);
        if (!seconds.ok()) return seconds.problem;
        request.direction = direction.value;
        request.jogSeconds = seconds.value;
        return "";
    }
    default:
        return "";
    }
}

// CLI11 says "The following argument was not expected: x"; a sentence reads lower-case.
std::string asSentence(std::string message) {
    while (!message.empty() && (message.back() == '\n' || message.back() == '.'))
        message.pop_back();
    const bool capitalWord =
        message.size() > 1 && ((message[1] >= 'a' && message[1] <= 'z') || message[1] == ' ');
    if (capitalWord && message[0] >= 'A' && message[0] <= 'Z')
        message[0] = static_cast<char>(message[0] - 'A' + 'a');
    return message;
}

// Parses args (reversed, as CLI11 takes them) into parsed.request.
void parseInto(CLI::App& app, std::vector<std::string> reversedArgs, ParsedCommandLine& parsed) {
    try {
        app.parse(reversedArgs);
    } catch (const CLI::CallForHelp& help) {
        std::ostringstream text;
        std::ostringstream ignored;
        app.exit(help, text, ignored);
        parsed.help = text.str();
        return;
    } catch (const CLI::ParseError& error) {
        parsed.problem = asSentence(error.what());
        if (parsed.problem.find("subcommand is required") != std::string::npos)
            parsed.problem += " (--help lists them)";
        parsed.exitCode = exit_code::BadUsage;
        return;
    }
    parsed.problem = checkedRequest(parsed.request);
    if (!parsed.problem.empty()) parsed.exitCode = exit_code::BadUsage;
}

}  // namespace

ParsedCommandLine parseCommandLine(int argc, const char* const* argv) {
    ParsedCommandLine parsed;
    CLI::App app{"Drives a Tolvane mount through the Tolvane plug-in.", "tolvane"};
    app.fallthrough();
    app.require_subcommand(1);
    app.footer(
        "Longitudes are east-positive here (west of Greenwich is negative); the host facade "
        "answers the driver west-positive, as the host does.\nWithout --port and without a stored "
        "\"PortName\", a built-in simulator stands in for the mount.");
    defineLinkOptions(app, parsed.request);
    app.add_flag("--json", parsed.request.json, "Print results as JSON");
    defineSubcommands(app, parsed.request, Scope::Program);

    std::vector<std::string> reversed;
    for (int index = argc - 1; index > 0; --index) reversed.emplace_back(argv[index]);
    parseInto(app, std::move(reversed), parsed);
    return parsed;
}

ParsedCommandLine parseShellLine(const std::vector<std::string>& words, const Request& run) {
    ParsedCommandLine parsed;
    CLI::App app{"Subcommands of the shell; also help and quit.", ""};
    app.require_subcommand(1);
    defineSubcommands(app, parsed.request, Scope::ShellLine);
    parseInto(app, std::vector<std::string>(words.rbegin(), words.rend()), parsed);
    parsed.request.link = run.link;
    parsed.request.json = run.json;
    parsed.request.timeLimitSeconds = run.timeLimitSeconds;
    return parsed;
}

std::vector<std::string> shellWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (char c : line) {
        if (quote != 0) {
            if (c == quote) quote = 0;
            else word += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
            inWord = true;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

}  // namespace tolvane::cli
