/*
 * Turns the program's arguments, or one line typed at the shell, into a ParsedCommandLine: a
 * filled request, a help text, or a problem with its exit code. Each entry point builds a fresh
 * CLI11 app whose options store what was typed in the Request and whose callbacks note the chosen
 * subcommand. parseInto then runs the parse, and checkedRequest turns the stored texts into
 * numbers. The completion functions build the same definitions and hand them to completionsOn, so
 * parser and completion share one list of words. The app keeps references into the
 * ParsedCommandLine, which must therefore outlive it.
 */
#include "tools/tolvane/command_line.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>

#include "host/settings_file.h"
#include "tools/common/last_verbosity.h"
#include "tools/tolvane/apparent_place.h"
#include "tools/tolvane/argument_checks.h"
#include "tools/tolvane/coordinate_parser.h"
#include "tools/tolvane/echoed_argument.h"
#include "tools/tolvane/subcommands.h"
#include "tools/tolvane/word_completion.h"
#include "tools/common/wrapped_help.h"
#include "tolvane/x2/utc_offset_limits.h"

namespace tolvane::cli {
namespace {

// The longest a goto, park or unpark is followed, in minutes.
constexpr double LongestTimeLimitMinutes = 24.0 * 60.0;

// One row for each tracking subcommand that takes no argument; custom needs two rates and is
// defined apart in defineSubcommands.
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

// ShellLine leaves out shell and demo; defineShellLine also goes without the link options and
// --json.
enum class Scope { Program, ShellLine };

// The hours of UtcOffsetMinMinutes to UtcOffsetMaxMinutes.
constexpr char UtcOffsetRangeText[] = "-12 to +13";
// The text is written by hand while the limits come from another header, so the build stops if the
// two part: -12 hours is -720 minutes, +13 is 780.
static_assert(UtcOffsetMinMinutes == -12 * 60 && UtcOffsetMaxMinutes == 13 * 60,
              "UtcOffsetRangeText says the mount's range");

constexpr char VerboseFlag[] = "-v,--verbose";
constexpr char QuietFlag[] = "-q,--quiet";

// Site, offset, daylight saving and time limit are stored as typed and read by checkedRequest
// after the parse. There an empty text means that the option was not given.
void defineLinkOptions(CLI::App& app, Request& request, ValueWords& words) {
    // portGiven records that --port stood on the line even if its value is empty, which the port
    // text alone could not tell; checkedRequest checks the port only then.
    app.add_option("--port", request.link.port,
                   "Serial device of the mount, e.g. /dev/ttyUSB0 (tolvane ports lists them). "
                   "Without it, the stored \"PortName\" (tolvane config set port DEVICE)")
        ->type_name("DEVICE")
        ->each([&request](const std::string&) { request.link.portGiven = true; });
    app.add_flag("--sim", request.link.simulator,
                 "Drive the built-in simulator on a pseudo-terminal instead of a mount");
    app.add_option("--settings", request.link.settingsPath,
                   "Settings file (default " + host::defaultSettingsPath() + ")")
        ->type_name("FILE");
    // CLI11 hands over both values in one call, and expected(2) refuses a lone latitude before the
    // callback runs, so at(1) is there to read.
    app.add_option(
           "--site",
           [&request](const CLI::results_t& values) {
               request.siteLatitudeText = values.at(0);
               request.siteLongitudeText = values.at(1);
               return true;
           },
           "Observing site in decimal degrees: latitude north-positive, longitude "
           "EAST-positive. Sent to the mount only with --push-time-site")
        ->type_name("LAT LON")
        ->expected(2);
    app.add_flag("--push-time-site", request.link.pushTimeSite,
                 "Push daylight saving, UTC offset, date, time and site to the mount on link, "
                 "for this run only (a stored \"SetDateTimeData\" of 1 does it every time)");
    app.add_option("--plugin", request.link.pluginPath,
                   "The plug-in library (default: found beside the command)")
        ->type_name("FILE");
    app.add_option("--log", request.link.logPath,
                   "Append every exchange with the mount (command, reply, time) and the "
                   "driver's log lines to FILE")
        ->type_name("FILE");
    app.add_option("--utc-offset", request.timeZoneText,
                   std::string("Standard offset from UTC in hours, ") + UtcOffsetRangeText +
                       ", pushed to the mount (default: the system's)")
        ->type_name("HOURS");
    words.offer(
        app.add_option(
               "--daylight-saving", request.daylightSavingText,
               "Whether daylight saving is in effect, pushed to the mount (default: the system's)")
            ->type_name("on|off"),
        OnOffWords);
    app.add_option("--time-limit", request.timeLimitText,
                   "Minutes to follow a goto, park or unpark before giving up (default 10)")
        ->type_name("MINUTES");
    // Read in the order given once the line is parsed: the last one counts.
    app.add_flag(VerboseFlag, "Also show every exchange with the mount on standard error");
    app.add_flag(QuietFlag,
                 "Say nothing on standard error but failures (the last of -v and -q "
                 "counts)");
}

// Two levels of callback work together: config's own sets the subcommand, the inner one sets the
// action. They write different fields, so it does not matter which runs first.
void defineConfig(CLI::App& app, Request& request, ValueWords& words) {
    auto* config = app.add_subcommand(
        "config", "Show or change the stored port, site and time push; nothing reaches the mount");
    // Exactly one of show, set and unset; a bare "config" ends in the error that
    // missingSubcommandProblem rewords.
    config->require_subcommand(1);
    config->callback([&request] { request.subcommand = Subcommand::Config; });
    config->add_subcommand("show", "The settings file and what it stores")->callback([&request] {
        request.configAction = ConfigAction::Show;
    });
    auto* set = config->add_subcommand(
        "set",
        "Store one setting: port DEVICE, site LAT LON (longitude east-positive), "
        "push-time-site on|off");
    words.offer(set->add_option("KEY", request.configKey, "port, site or push-time-site")
                    ->required(),
                configKeyNames());
    words.offer(
        set->add_option("VALUE", request.configValues, "The value (two numbers for site)")
            ->required(),
        [](const std::vector<std::string>& earlier) {
            // The words for the value depend on the KEY before it. With only the KEY given,
            // earlier has one entry and configValueWords is asked about it; once a value follows,
            // as in "push-time-site on", nothing more is offered.
            return earlier.size() == 1 ? configValueWords(earlier[0]) : std::vector<std::string>{};
        });
    set->callback([&request] { request.configAction = ConfigAction::Set; });
    auto* unset =
        config->add_subcommand("unset", "Forget one setting: port, site or push-time-site");
    words.offer(unset->add_option("KEY", request.configKey, "port, site or push-time-site")
                    ->required(),
                configKeyNames());
    unset->callback([&request] { request.configAction = ConfigAction::Unset; });
}

// Callbacks here only record what was chosen; nothing is carried out during the parse. Words
// offered to ValueWords serve completion and do not limit what the parser accepts: checkedRequest
// or later code judges the value.
void defineSubcommands(CLI::App& app, Request& request, Scope scope, ValueWords& words) {
    // Makes a callback that holds its own copy of the subcommand but refers to the caller's
    // Request.
    const auto chosen = [&request](Subcommand subcommand) {
        return [&request, subcommand] { request.subcommand = subcommand; };
    };
    app.add_subcommand("info", "Model, firmware, device name and driver version")
        ->callback(chosen(Subcommand::Info));
    app.add_subcommand("status",
                       "The status panel's texts, the site, RA/Dec, pier side and tracking rate")
        ->callback(chosen(Subcommand::Status));

    // goto and sync share these options and fields, as a line takes only one of the two. raText
    // holds a right ascension or an hour angle; checkedRequest reads it by the --hour-angle flag.
    const auto targetOptions = [&request](CLI::App* subcommand) {
        subcommand
            ->add_option("RA", request.raText,
                         "Right ascension, JNow unless --j2000; with --hour-angle the hour angle")
            ->required();
        subcommand->add_option("DEC", request.decText, "Declination, JNow unless --j2000")
            ->required();
        subcommand->add_flag("--j2000", request.j2000,
                             "RA DEC are catalogue (J2000) coordinates: turned into the "
                             "apparent place of now before they are sent");
        subcommand->add_flag("--hour-angle", request.hourAngle,
                             "RA is an hour angle (hours west of the meridian, e.g. 1h or -0.5): "
                             "the RA is the local sidereal time at the mount's site, now, minus "
                             "it: the same place in the sky at any hour");
    };
    auto* slew = app.add_subcommand(
        "goto",
        "Slew to RA DEC and follow the slew to its end. RA DEC are JNow (the "
        "apparent place of the date, as the mount counts them); RA in hours "
        "(05h35m17s, 05:35:17, 5h 35m 17.3s or 5.588), Dec in degrees (-05d23m28s, "
        "-05:23:28, -5°23′28″, -5°23'28\" or -5.391)");
    targetOptions(slew);
    slew->callback(chosen(Subcommand::Goto));

    auto* sync = app.add_subcommand(
        "sync", "Tell the mount it points at RA DEC (JNow unless --j2000; same forms as goto)");
    targetOptions(sync);
    sync->callback(chosen(Subcommand::Sync));

    app.add_subcommand("abort", "Stop every motion (stop is the same); on a port another tolvane "
                                "holds, that tolvane is asked to")
        ->alias("stop")
        ->callback(chosen(Subcommand::Abort));

    auto* track = app.add_subcommand(
        "track", "Choose the tracking rate; the mount keeps it after tolvane ends");
    track->footer(
        "tolvane's links leave the mount's tracking rate as they find it: a rate chosen by "
        "one run stays for the next (the planetarium's link, the INDI driver's and the "
        "Alpaca server's select the King rate at every link).");
    track->require_subcommand(1);
    track->callback(chosen(Subcommand::Track));
    // The callback runs long after the loop has ended, so it captures a copy of the row's choice.
    for (const TrackingName& entry : TrackingNames) {
        const TrackingChoice choice = entry.choice;
        track->add_subcommand(entry.name, entry.description)->callback([&request, choice] {
            request.tracking = choice;
        });
    }
    auto* custom = track->add_subcommand(
        "custom",
        "Track at a custom rate. RA_RATE: arcseconds per second short of sidereal, "
        "as the host counts it (0 sidereal, 0.549 lunar); DEC_RATE must be 0, as the "
        "mount has no Dec rate");
    // Both rates stay text here. checkedRequest reads them, so that a refusal can echo the word as
    // it was typed.
    custom->add_option("RA_RATE", request.raRateText, "RA rate")->required();
    custom->add_option("DEC_RATE", request.decRateText, "Dec rate")->required();
    custom->callback([&request] { request.tracking = TrackingChoice::Custom; });

    app.add_subcommand("park", "Park the mount and wait until it is parked")
        ->callback(chosen(Subcommand::Park));
    app.add_subcommand("unpark", "Unpark the mount and wait until it is unparked")
        ->callback(chosen(Subcommand::Unpark));

    // Each name is followed by a space, the last one too, which parts it from "or its index". With
    // the seven names the help reads "1x 2x 8x 16x 64x 128x 256x or its index 0-6".
    std::string rates;
    for (const std::string& rate : JogRateNames) rates += rate + " ";
    auto* jog = app.add_subcommand(
        "jog", "Move one axis for SECONDS: DIRECTION n|s|e|w, RATE one of " + rates +
                   "or its index 0-" + std::to_string(JogRateNames.size() - 1));
    words.offer(jog->add_option("DIRECTION", request.directionText, "n, s, e or w")->required(),
                jogDirectionWords());
    words.offer(jog->add_option("RATE", request.jogRateText, "Rate name or index")->required(),
                JogRateNames);
    jog->add_option("SECONDS", request.jogSecondsText, "How long, in seconds")->required();
    jog->callback(chosen(Subcommand::Jog));

    app.add_subcommand("settings", "Open the driver's settings dialog (needs Qt and a display)")
        ->callback(chosen(Subcommand::Settings));
    defineConfig(app, request, words);
    defineMountFeatureSubcommands(app, request, words);
    app.add_subcommand("ports", "List the serial devices, with their /dev/serial/by-id/ names")
        ->callback(chosen(Subcommand::Ports));
    // The shell's lines are every subcommand but these two.
    if (scope == Scope::ShellLine) return;
    app.add_subcommand("shell", "An interactive prompt that keeps the link open")
        ->callback(chosen(Subcommand::Shell));
    app.add_subcommand("demo",
                       "A short tour against the built-in simulator (or --port, when given)")
        ->callback(chosen(Subcommand::Demo));
}

// Reads every argument a subcommand needs; the first problem wins. A port that is
// not there is the line failing, not the argument: exitCode says which.
std::string checkedRequest(Request& request, int& exitCode) {
    // Every problem below is bad usage except a port that is not there. The caller uses exitCode
    // only when a problem is returned.
    exitCode = exit_code::BadUsage;
    if (request.link.portGiven && request.link.simulator)
        return "--port and --sim both choose the mount: give one of them";
    if (request.link.portGiven) {
        const std::string problem = portProblem(request.link.port);
        // Set before the return below, so that the sentence about an absent device goes out with
        // Failed instead of BadUsage.
        if (portMissing(request.link.port)) exitCode = exit_code::Failed;
        if (!problem.empty()) return problem;
    }
    // Either text is enough to have the pair checked, so an empty latitude beside a longitude
    // still reaches readSite. A shell line has no --site and skips this block, like the other link
    // checks.
    if (!request.siteLatitudeText.empty() || !request.siteLongitudeText.empty()) {
        const auto site = readSite(request.siteLatitudeText, request.siteLongitudeText);
        if (!site.ok()) return site.problem;
        request.link.site = site.value;
    }
    if (!request.timeLimitText.empty()) {
        const auto minutes =
            readDuration(request.timeLimitText, "--time-limit", LongestTimeLimitMinutes, "minutes");
        if (!minutes.ok()) return minutes.problem;
        // Followed in seconds: 10 minutes become 600, and the longest limit, 1440 minutes, becomes
        // 86400.
        request.timeLimitSeconds = minutes.value * 60.0;
    }
    if (!request.timeZoneText.empty()) {
        // readRate serves as the reader of any finite decimal number; its own problem text is
        // replaced by the sentence below, which names the range.
        const auto hours = readRate(request.timeZoneText, "--utc-offset");
        // In whole minutes, as the mount takes it.
        const double minutes = hours.ok() ? std::round(hours.value * 60.0) : 0.0;
        // For example, 5.5 hours is 330 minutes and passes, while 13.01 hours is 780.6, rounds to
        // 781 and is refused. Text that is no number gets the same sentence.
        if (!hours.ok() || minutes < UtcOffsetMinMinutes || minutes > UtcOffsetMaxMinutes)
            return "--utc-offset " + echoed(request.timeZoneText) +
                   " is not a number of hours from " + UtcOffsetRangeText +
                   " (the offsets the mount takes)";
        // Stored in hours as read; the rounding above serves the range check alone.
        request.link.timeZoneHours = hours.value;
    }
    if (!request.daylightSavingText.empty()) {
        const auto inEffect = readOnOff(request.daylightSavingText);
        if (!inEffect.ok()) return "--daylight-saving " + inEffect.problem;
        request.link.daylightSaving = inEffect.value;
    }
    // Only subcommands whose arguments need reading have a case. The others, config among them,
    // pass through the default with no problem.
    switch (request.subcommand) {
    case Subcommand::Goto:
    case Subcommand::Sync: {
        // request.ra is left alone here: the right ascension follows from the sidereal time at the
        // mount's site, which is not known while parsing. Only hourAngleHours and dec are filled,
        // so later code must look at the hourAngle flag before it uses ra.
        if (request.hourAngle) {
            if (request.j2000)
                return "--hour-angle and --j2000 exclude each other: an hour angle is of now";
            const AngleArgument hourAngle = readHourAngle(request.raText);
            if (!hourAngle.ok()) return hourAngle.problem;
            const AngleArgument dec = readDeclination(request.decText);
            if (!dec.ok()) return dec.problem;
            request.hourAngleHours = hourAngle.value;
            request.dec = dec.value;
            return "";
        }
        const AngleArgument ra = readRightAscension(request.raText);
        if (!ra.ok()) return ra.problem;
        const AngleArgument dec = readDeclination(request.decText);
        if (!dec.ok()) return dec.problem;
        // Final for JNow coordinates; with --j2000 both are overwritten below.
        request.ra = ra.value;
        request.dec = dec.value;
        if (!request.j2000) return "";
        // The pair as typed is kept in catalogue, while ra and dec take the apparent place. That
        // place is worked out for the moment of parsing, so it has to be found again from
        // catalogue if it is wanted for a later time.
        request.catalogue = {ra.value, dec.value};
        const EquatorialPlace apparent =
            apparentPlace(request.catalogue, std::chrono::system_clock::now());
        request.ra = apparent.raHours;
        request.dec = apparent.decDegrees;
        return "";
    }
    case Subcommand::Track: {
        // The named rates carry no number to read.
        if (request.tracking != TrackingChoice::Custom) return "";
        const auto ra = readRate(request.raRateText, "RA rate");
        if (!ra.ok()) return ra.problem;
        const auto dec = readRate(request.decRateText, "Dec rate");
        if (!dec.ok()) return dec.problem;
        request.raRate = ra.value;
        request.decRate = dec.value;
        // Tested before the RA rate's range, so a line with both wrong hears about Dec first. "0",
        // "0.0" and "-0" all pass, as they compare equal to zero.
        if (dec.value != 0.0)
            return "Dec rate " + echoed(request.decRateText) +
                   " cannot be set: the mount tracks in RA only (give 0)";
        return customRateProblem(ra.value);
    }
    // Direction and time are read here, but jogRateText stays as typed, because the driver is the
    // judge of its rate names.
    case Subcommand::Jog: {
        const auto direction = readJogDirection(request.directionText);
        if (!direction.ok()) return direction.problem;
        const auto seconds = readDuration(request.jogSecondsText, "jog time", LongestJogSeconds);
        if (!seconds.ok()) return seconds.problem;
        request.direction = direction.value;
        request.jogSeconds = seconds.value;
        return "";
    }
    case Subcommand::MountFeature:
        return mountFeatureProblem(request.feature);
    default:
        return "";
    }
}

// CLI11 says "The following argument was not expected: x"; a sentence reads lower-case.
std::string asSentence(std::string message) {
    // Trailing stops and line ends go, so that callers can add to the sentence, as
    // missingSubcommandProblem does with its bracketed hint.
    while (!message.empty() && (message.back() == '\n' || message.back() == '.'))
        message.pop_back();
    // A small letter or a space in second place marks an ordinary word: "The following" becomes
    // "the following" and "A subcommand" becomes "a subcommand". "RA_RATE is required" keeps its
    // capitals, since its second letter is a capital too.
    const bool capitalWord =
        message.size() > 1 && ((message[1] >= 'a' && message[1] <= 'z') || message[1] == ' ');
    if (capitalWord && message[0] >= 'A' && message[0] <= 'Z')
        message[0] = static_cast<char>(message[0] - 'A' + 'a');
    return message;
}

// CLI11 says only that a subcommand is required; a word it did not know is named.
std::string missingSubcommandProblem(const CLI::App& app, const std::string& problem) {
    // Follows the subcommands the parse did recognise down to the last one, where the next word
    // was missing or unknown. For "tolvane config sho" that is config; for "tolvane trak" it is
    // the app itself.
    const CLI::App* deepest = &app;
    for (bool deeper = true; deeper;) {
        deeper = false;
        for (const CLI::App* chosen : deepest->get_subcommands()) {
            deepest = chosen;
            deeper = true;
            break;
        }
    }
    std::string path;
    // Walks back up and puts each parent's name in front, so the path reads from the top down. It
    // stays empty when no subcommand was recognised.
    for (const CLI::App* level = deepest; level != &app; level = level->get_parent())
        path = level->get_name() + (path.empty() ? "" : " " + path);
    // The shell's line parser has no program name, and its own word "help".
    std::string asked = app.get_name();
    // For config this gives "tolvane config --help lists them" in the program and "config --help
    // lists them" in the shell.
    if (!path.empty()) asked += (asked.empty() ? "" : " ") + path;
    const std::string help = asked.empty() ? "help lists them" : asked + " --help lists them";
    // remaining(true) also gathers the words left over in subcommands. Words that begin with a
    // dash are options, not mistyped subcommands, so the first other word is the one named: "sho"
    // is not a subcommand of config.
    for (const std::string& word : app.remaining(true)) {
        if (word.empty() || word[0] == '-') continue;
        return quotedEcho(word) + " is not a subcommand" + (path.empty() ? "" : " of " + path) + " (" +
               help + ")";
    }
    // No unknown word was typed, the subcommand is simply absent: CLI11's sentence stays and gains
    // the hint.
    return problem + " (" + help + ")";
}

// CLI11 lists the words it did not expect last first: in the order typed, and echoed.
std::string unexpectedWordsProblem(const CLI::App& app, const std::vector<std::string>& reversed) {
    // Works as a pool: each typed word found in it is taken out once, so a word left over twice is
    // listed twice.
    std::vector<std::string> left = app.remaining(true);
    std::vector<std::string> inOrder;
    // reversed holds the last word first, so going through it backwards gives the typing order.
    // Words the parse accepted are normally not in the pool and are passed over: "info a b" leaves
    // a and b, listed in that order.
    for (auto word = reversed.rbegin(); word != reversed.rend(); ++word) {
        const auto found = std::find(left.begin(), left.end(), *word);
        if (found == left.end()) continue;
        inOrder.push_back(*word);
        left.erase(found);
    }
    // Leftovers that equal no typed word are added at the end, so none goes unmentioned.
    inOrder.insert(inOrder.end(), left.begin(), left.end());
    std::string list;
    for (const std::string& word : inOrder) list += (list.empty() ? "" : " ") + echoed(word);
    return std::string(inOrder.size() == 1 ? "the following argument was not expected: "
                                           : "the following arguments were not expected: ") +
           list;
}

// Parses args (reversed, as CLI11 takes them) into parsed.request.
void parseInto(CLI::App& app, std::vector<std::string> reversedArgs, ParsedCommandLine& parsed) {
    // app.parse uses up the vector it is given, so the words are copied first for
    // unexpectedWordsProblem.
    const std::vector<std::string> typed = reversedArgs;
    try {
        app.parse(reversedArgs);
        readLastVerbosity(app, parsed.request.link.verbosity);
    } catch (const CLI::ExtrasError&) {
        // ExtrasError, CallForHelp and CallForVersion all derive from ParseError, so their
        // handlers must stand before the general one or they would never be reached.
        parsed.problem = unexpectedWordsProblem(app, typed);
        parsed.exitCode = exit_code::BadUsage;
        return;
    } catch (const CLI::CallForHelp& help) {
        std::ostringstream text;
        std::ostringstream ignored;
        // CLI11's exit does not end the process: it writes the help into the stream it is given,
        // and the text goes back to the caller instead of straight to standard output.
        app.exit(help, text, ignored);
        parsed.help = text.str();
        return;
    } catch (const CLI::CallForVersion& version) {
        parsed.help = std::string(version.what()) + "\n";
        return;
    } catch (const CLI::ParseError& error) {
        parsed.problem = asSentence(error.what());
        // CLI11 reports a missing option and a missing subcommand with the same kind of error, so
        // the wording tells them apart. asSentence changes only the first letter and the end,
        // which leaves this phrase findable.
        if (parsed.problem.find("subcommand is required") != std::string::npos)
            parsed.problem = missingSubcommandProblem(app, parsed.problem);
        parsed.exitCode = exit_code::BadUsage;
        return;
    }
    // Reached only after a parse without errors. When checkedRequest finds a problem the request
    // may be half filled, so callers have to look at problem before they use it.
    int exitCode = exit_code::Done;
    parsed.problem = checkedRequest(parsed.request, exitCode);
    if (!parsed.problem.empty()) parsed.exitCode = exitCode;
}

// The program's options and subcommands, read into parsed.request.
void defineProgram(CLI::App& app, ParsedCommandLine& parsed, ValueWords& words) {
    // Lets options of the program follow the subcommand, as in "tolvane info --sim". CLI11
    // subcommands take fallthrough, formatter and footer from their parent when they are added, so
    // these are set before defineSubcommands runs; track then replaces the footer with its own.
    app.fallthrough();
    app.require_subcommand(1);
    app.formatter(std::make_shared<WrappedHelp>());
    app.set_version_flag("--version", "tolvane " TOLVANE_VERSION, "Print the version and exit");
    app.footer(
        "The mount is the one --port names, else the port stored as \"PortName\"; --sim "
        "chooses the built-in simulator (demo uses it unless --port is given). Longitudes "
        "are east-positive (west of Greenwich is negative).\n"
        "Exit codes: 0 done; 1 the mount or the line failed; 2 an argument was refused "
        "(nothing reached the mount); 128+N ended by signal N (130 for Ctrl-C), the mount "
        "told to stop first.");
    defineLinkOptions(app, parsed.request, words);
    app.add_flag("--json", parsed.request.json,
                 "Print results, and failures, as one JSON object per line on standard output");
    defineSubcommands(app, parsed.request, Scope::Program, words);
}

// A shell line's subcommands.
void defineShellLine(CLI::App& app, ParsedCommandLine& parsed, ValueWords& words) {
    // No link options and no --json: the link is already open, and parseShellLine copies those
    // settings from the run.
    app.formatter(std::make_shared<WrappedHelp>());
    app.require_subcommand(1);
    defineSubcommands(app, parsed.request, Scope::ShellLine, words);
}

constexpr char ProgramDescription[] = "Drives a Tolvane mount through the Tolvane plug-in.";
constexpr char ShellDescription[] = "Subcommands of the shell; also help, reconnect and quit.";

}  // namespace

ParsedCommandLine parseCommandLine(int argc, const char* const* argv) {
    ParsedCommandLine parsed;
    CLI::App app{ProgramDescription, "tolvane"};
    ValueWords unused;
    defineProgram(app, parsed, unused);

    std::vector<std::string> reversed;
    // Stops before index 0, the program's name, and puts the last word first, as CLI11 wants it:
    // "tolvane jog n" becomes n, jog.
    for (int index = argc - 1; index > 0; --index) reversed.emplace_back(argv[index]);
    parseInto(app, std::move(reversed), parsed);
    return parsed;
}

ParsedCommandLine parseShellLine(const std::vector<std::string>& words, const Request& run) {
    ParsedCommandLine parsed;
    CLI::App app{ShellDescription, ""};
    ValueWords unused;
    defineShellLine(app, parsed, unused);
    parseInto(app, std::vector<std::string>(words.rbegin(), words.rend()), parsed);
    // Copied after the parse, and also when it failed, so that a refused line still carries the
    // run's choice of JSON output. Without this, link, json and time limit would hold only
    // defaults, since no shell option sets them.
    parsed.request.link = run.link;
    parsed.request.json = run.json;
    parsed.request.timeLimitSeconds = run.timeLimitSeconds;
    return parsed;
}

std::vector<std::string> commandLineCompletions(const std::vector<std::string>& before,
                                                const std::string& prefix) {
    ParsedCommandLine unused;
    CLI::App app{ProgramDescription, "tolvane"};
    ValueWords words;
    // The same definitions as parseCommandLine uses, so an option added there is completed too;
    // the request behind them is thrown away.
    defineProgram(app, unused, words);
    return completionsOn(app, words, before, prefix);
}

std::vector<std::string> shellLineCompletions(const std::vector<std::string>& before,
                                              const std::string& prefix) {
    ParsedCommandLine unused;
    CLI::App app{ShellDescription, ""};
    ValueWords words;
    // As above for a shell line, so neither shell and demo nor the link options are among the
    // definitions.
    defineShellLine(app, unused, words);
    return completionsOn(app, words, before, prefix);
}

std::vector<std::string> completionsAsked(int argc, const char* const* argv) {
    // argv[1] is skipped, the words from argv[2] on come before the one being completed, and the
    // last argument is its prefix. With argc 3 the range is empty and argv[2] is the prefix; with
    // fewer, the range would end before it begins.
    if (argc < 3) return commandLineCompletions({}, "");
    return commandLineCompletions(std::vector<std::string>(argv + 2, argv + argc - 1),
                                  argv[argc - 1]);
}

// Splits at blanks outside quotes. There are no backslash escapes and no expansion: sync '5h 35m'
// -5.391 gives three words, the second with its blank kept.
std::vector<std::string> shellWords(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (char c : line) {
        // Inside quotes only the same mark ends the quoting; blanks and the other kind of quote
        // are plain characters.
        if (quote != 0) {
            if (c == quote) quote = 0;
            else word += c;
        } else if (c == '"' || c == '\'') {
            quote = c;
            // Set at the quote itself, so that "" yields an empty word instead of nothing. A quote
            // inside a word joins it: a"b c"d is one word, ab cd.
            inWord = true;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            // Runs of blanks add no empty words, as inWord is false after the first.
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no blank behind it. An unclosed quote reaches to the end of the line, and
    // what it gathered is kept as a word.
    if (inWord) words.push_back(word);
    return words;
}

}  // namespace tolvane::cli
