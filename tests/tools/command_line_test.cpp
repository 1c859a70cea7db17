// The command line as typed: what is read from it, and every argument it refuses
// with one sentence before anything reaches the mount.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "tools/tolvane/apparent_place.h"
#include "tools/tolvane/command_line.h"

namespace tolvane::cli {
namespace {

// Typed words are parsed as a main function would hand them over, and the resulting
// ParsedCommandLine is compared with what the words mean. A line either proceeds with a filled
// request or stops with help text or a problem, plus an exit code; most refused lines sit in one
// table that a parameterized test runs through. parsed() puts the program name at index 0, so an
// empty word list still gives a count of 1. The shell tests instead split a text with shellWords
// and parse it on top of an existing Request.
ParsedCommandLine parsed(const std::vector<const char*>& words) {
    std::vector<const char*> argv{"tolvane"};
    argv.insert(argv.end(), words.begin(), words.end());
    return parseCommandLine(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLine, ReadsGotoWithNegativeDecAndOptionsAfterIt) {
    // The declination begins with a dash, as an option does, and must still be read as the second
    // coordinate. The RA comes out as 5 + 35/60 + 17/3600 = 5.58806 hours; in the declination the
    // sign covers the minutes and seconds too, giving -5.39111 degrees and not -5 + 0.39111.
    const ParsedCommandLine line = parsed({"goto", "05h35m17s", "-05d23m28s", "--json"});
    ASSERT_TRUE(line.proceed()) << line.problem;
    EXPECT_EQ(line.request.subcommand, Subcommand::Goto);
    EXPECT_NEAR(line.request.ra, 5.0 + 35.0 / 60 + 17.0 / 3600, 1e-12);
    EXPECT_NEAR(line.request.dec, -(5.0 + 23.0 / 60 + 28.0 / 3600), 1e-12);
    EXPECT_TRUE(line.request.json);
    EXPECT_FALSE(line.request.link.portGiven);
}

TEST(CommandLine, ReadsDecimalAndColonForms) {
    const ParsedCommandLine colon = parsed({"sync", "05:35:17", "-05:23:28"});
    ASSERT_TRUE(colon.proceed()) << colon.problem;
    EXPECT_EQ(colon.request.subcommand, Subcommand::Sync);
    const ParsedCommandLine decimal = parsed({"goto", "5.588", "-5.391"});
    ASSERT_TRUE(decimal.proceed()) << decimal.problem;
    EXPECT_DOUBLE_EQ(decimal.request.ra, 5.588);
    EXPECT_DOUBLE_EQ(decimal.request.dec, -5.391);
}

TEST(CommandLine, J2000CoordinatesGoOutAsTheApparentPlaceOfNow) {
    // Taken before the parse, which reads the clock itself a moment later. Over the parse's run
    // time precession is far smaller than the tolerances below, so the comparison needs no fixed
    // clock.
    const auto before = std::chrono::system_clock::now();
    const ParsedCommandLine line = parsed({"goto", "--j2000", "5h35m17.3s", "-5°23′28″"});
    ASSERT_TRUE(line.proceed()) << line.problem;
    EXPECT_TRUE(line.request.j2000);
    const EquatorialPlace catalogue{5.0 + 35.0 / 60 + 17.3 / 3600,
                                    -(5.0 + 23.0 / 60 + 28.0 / 3600)};
    const EquatorialPlace expected = apparentPlace(catalogue, before);
    // The same instant, to the second the parse took.
    EXPECT_NEAR(line.request.ra, expected.raHours, 1e-6);
    EXPECT_NEAR(line.request.dec, expected.decDegrees, 1e-5);
    // Precession moves this RA by roughly 3 seconds of time a year, so the 30 seconds asked for
    // here are passed about ten years after 2000. The check proves that the coordinates were
    // converted at all, and it needs a machine clock set later than that.
    EXPECT_GT(std::fabs(line.request.ra - catalogue.raHours) * 3600.0, 30.0);
    EXPECT_NEAR(line.request.catalogue.raHours, catalogue.raHours, 1e-12);
    EXPECT_NEAR(line.request.catalogue.decDegrees, catalogue.decDegrees, 1e-12);

    const ParsedCommandLine jnow = parsed({"sync", "5h35m17.3s", "-5°23′28″"});
    ASSERT_TRUE(jnow.proceed()) << jnow.problem;
    EXPECT_FALSE(jnow.request.j2000);
    EXPECT_NEAR(jnow.request.ra, catalogue.raHours, 1e-12);
    EXPECT_NEAR(jnow.request.dec, catalogue.decDegrees, 1e-12);
}

TEST(CommandLine, ReadsSiteEastPositiveAndTheLinkOptions) {
    // The options stand before the subcommand here, and --site takes two words, both starting with
    // a dash, which must not be read as options.
    const ParsedCommandLine line =
        parsed({"--site", "-33.87", "-70.5", "--push-time-site", "--settings", "/tmp/s.ini",
                "--time-limit", "2", "status"});
    ASSERT_TRUE(line.proceed()) << line.problem;
    ASSERT_TRUE(line.request.link.site.has_value());
    EXPECT_DOUBLE_EQ(line.request.link.site->latitude, -33.87);
    EXPECT_DOUBLE_EQ(line.request.link.site->eastLongitude, -70.5);
    EXPECT_TRUE(line.request.link.pushTimeSite);
    EXPECT_EQ(line.request.link.settingsPath, "/tmp/s.ini");
    // The limit is typed in minutes and held in seconds: 2 × 60 = 120.
    EXPECT_DOUBLE_EQ(line.request.timeLimitSeconds, 120.0);
}

// As a planetarium or a web page writes them: the Unicode minus, the degree sign.
TEST(CommandLine, NumbersTakeTheUnicodeMinusAndTheDegreeSign) {
    // The two values end in different characters that look alike, the degree sign and the
    // masculine ordinal indicator; neither may spoil the number before it.
    const ParsedCommandLine site = parsed({"--site", "−33.87°", "−70.5º", "status"});
    ASSERT_TRUE(site.proceed()) << site.problem;
    EXPECT_DOUBLE_EQ(site.request.link.site->latitude, -33.87);
    EXPECT_DOUBLE_EQ(site.request.link.site->eastLongitude, -70.5);
    const ParsedCommandLine custom = parsed({"track", "custom", "−0.25", "−0"});
    ASSERT_TRUE(custom.proceed()) << custom.problem;
    EXPECT_DOUBLE_EQ(custom.request.raRate, -0.25);
    const ParsedCommandLine offset = parsed({"--utc-offset", "−12", "info"});
    ASSERT_TRUE(offset.proceed()) << offset.problem;
    EXPECT_DOUBLE_EQ(*offset.request.link.timeZoneHours, -12.0);
    const ParsedCommandLine limit = parsed({"altitude-limit", "−5°"});
    ASSERT_TRUE(limit.proceed()) << limit.problem;
    EXPECT_EQ(limit.request.feature.degrees, -5);
}

// Both ends of the hour angle's range, and the whole of the mount's UTC offsets.
TEST(CommandLine, RangesHoldAtBothEnds) {
    // Both limits belong to the range; the table of refused lines has 24.01 just past it. With
    // --hour-angle the first coordinate may be negative, unlike an RA, which runs from 0 to 24,
    // and it may carry the unit h.
    for (const char* hours : {"-24", "24", "−24h"}) {
        const ParsedCommandLine line = parsed({"goto", "--hour-angle", hours, "10"});
        EXPECT_TRUE(line.proceed()) << hours << ": " << line.problem;
    }
    for (const char* hours : {"-12", "13", "5.75"}) {
        const ParsedCommandLine line = parsed({"--utc-offset", hours, "info"});
        EXPECT_TRUE(line.proceed()) << hours << ": " << line.problem;
    }
}

TEST(CommandLine, ReadsTrackingChoices) {
    const ParsedCommandLine lunar = parsed({"track", "lunar"});
    ASSERT_TRUE(lunar.proceed()) << lunar.problem;
    EXPECT_EQ(lunar.request.subcommand, Subcommand::Track);
    EXPECT_EQ(lunar.request.tracking, TrackingChoice::Lunar);
    const ParsedCommandLine custom = parsed({"track", "custom", "1.0", "0"});
    ASSERT_TRUE(custom.proceed()) << custom.problem;
    EXPECT_EQ(custom.request.tracking, TrackingChoice::Custom);
    EXPECT_DOUBLE_EQ(custom.request.raRate, 1.0);
}

TEST(CommandLine, ReadsJogDirectionAndTimeLeavingTheRateToTheDriver) {
    const ParsedCommandLine line = parsed({"jog", "w", "16x", "1.5"});
    ASSERT_TRUE(line.proceed()) << line.problem;
    // w is 3, its place counted from 0 in the list n, s, e, w that the refusal prints.
    EXPECT_EQ(line.request.direction, 3);
    EXPECT_EQ(line.request.jogRateText, "16x");
    EXPECT_DOUBLE_EQ(line.request.jogSeconds, 1.5);
}

TEST(CommandLine, HelpMentionsTheEastPositiveLongitude) {
    const ParsedCommandLine line = parsed({"--help"});
    // Help is no error and yet does not proceed: a caller has to look at exitCode and not take a
    // false proceed() for a failure.
    EXPECT_FALSE(line.proceed());
    EXPECT_EQ(line.exitCode, exit_code::Done);
    EXPECT_NE(line.help.find("EAST-positive"), std::string::npos) << line.help;
    EXPECT_NE(line.help.find("128+N"), std::string::npos) << line.help;
    EXPECT_NE(line.help.find("demo"), std::string::npos);
}

// The words leave out the program name, and problem holds the entire sentence, so new wording in
// the parser has to be repeated here.
struct RefusedLine {
    std::vector<const char*> words;
    const char* problem;
};
// GoogleTest finds this overload through the namespace of RefusedLine and uses it to show the
// parameter as a typed command line; without it the struct would appear as raw bytes.
void PrintTo(const RefusedLine& line, std::ostream* out) {
    *out << "tolvane";
    for (const char* word : line.words) *out << " " << word;
}

class CommandLineRefused : public testing::TestWithParam<RefusedLine> {};

// Runs once for each table entry. The exit code is the same for all of them, so a line that fails
// with another code needs its own test.
TEST_P(CommandLineRefused, WithOneSentenceAndBadUsage) {
    std::vector<const char*> argv{"tolvane"};
    argv.insert(argv.end(), GetParam().words.begin(), GetParam().words.end());
    const ParsedCommandLine line = parseCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(line.problem, GetParam().problem);
    EXPECT_EQ(line.exitCode, exit_code::BadUsage);
}

// Several entries sit just past a limit or separate two causes: a jog of 301 seconds exceeds the
// 300 allowed, while "soon" is no number at all. Sentences repeat the argument as typed, Unicode
// minus included, but control bytes come out as text such as \x1b. Leftover words are listed in
// the order typed, a c b, and not sorted. The last entry has no words, so only the program name is
// parsed.
INSTANTIATE_TEST_SUITE_P(
    BadInputs, CommandLineRefused,
    testing::Values(
        RefusedLine{{"goto", "05h35m17s", "95"}, "Dec 95 is outside −90…+90"},
        RefusedLine{{"goto", "25", "10"}, "RA 25 is outside 0…24 hours"},
        RefusedLine{{"sync", "05h61m00s", "10"},
                    "RA 05h61m00s has a minutes or seconds field of 60 or more"},
        RefusedLine{{"goto", "05h35m", "-05x23"},
                    "Dec \"-05x23\" is not readable: write it as -05d23m28s, -05:23:28 or "
                    "-5.391 (degrees)"},
        RefusedLine{{"jog", "up", "16x", "2"}, "direction \"up\" is not one of n, s, e, w"},
        RefusedLine{{"jog", "n", "16x", "-2"}, "jog time -2 must be above 0 seconds"},
        RefusedLine{{"jog", "n", "16x", "0"}, "jog time 0 must be above 0 seconds"},
        RefusedLine{{"jog", "n", "16x", "inf"}, "jog time inf must be above 0 seconds"},
        RefusedLine{{"jog", "n", "16x", "soon"}, "jog time \"soon\" is not a number of seconds"},
        RefusedLine{{"jog", "n", "16x", "301"},
                    "jog time 301 is longer than the 300 seconds allowed"},
        RefusedLine{{"track", "custom", "nan", "0"},
                    "RA rate \"nan\" is not a finite number of arcseconds per second"},
        RefusedLine{{"track", "custom", "-200", "0"},
                    "RA rate -200 is faster than the mount can track (the shortfall must be "
                    "above -135.369)"},
        RefusedLine{{"--site", "95", "10", "status"}, "latitude 95 is outside −90…+90"},
        RefusedLine{{"--site", "45", "190", "status"}, "longitude 190 is outside −180…+180"},
        RefusedLine{{"--site", "north", "10", "status"},
                    "latitude \"north\" is not a number of degrees"},
        RefusedLine{{"--time-limit", "-1", "park"}, "--time-limit -1 must be above 0 minutes"},
        RefusedLine{{"--time-limit", "1441", "park"},
                    "--time-limit 1441 is longer than the 1440 minutes allowed"},
        RefusedLine{{"--port", "", "info"}, "--port needs a device path, such as /dev/ttyUSB0"},
        RefusedLine{{"track", "backwards"},
                    "\"backwards\" is not a subcommand of track (tolvane track --help lists them)"},
        RefusedLine{{"track"}, "a subcommand is required (tolvane track --help lists them)"},
        RefusedLine{{"bogus"}, "\"bogus\" is not a subcommand (tolvane --help lists them)"},
        RefusedLine{{"goto", "5"}, "DEC is required"},
        RefusedLine{{"park", "now"}, "the following argument was not expected: now"},
        RefusedLine{{"info", "a", "c", "b"}, "the following arguments were not expected: a c b"},
        RefusedLine{{"info", "a\x1b[2J"}, "the following argument was not expected: a\\x1b[2J"},
        RefusedLine{{"meridian", "\x07", "1"}, "meridian takes stop or flip, not \"\\x07\""},
        RefusedLine{{"--utc-offset", "14", "info"},
                    "--utc-offset 14 is not a number of hours from -12 to +13 (the offsets the "
                    "mount takes)"},
        RefusedLine{{"--utc-offset", "13.5", "info"},
                    "--utc-offset 13.5 is not a number of hours from -12 to +13 (the offsets the "
                    "mount takes)"},
        RefusedLine{{"--utc-offset", "−12.5", "info"},
                    "--utc-offset −12.5 is not a number of hours from -12 to +13 (the offsets "
                    "the mount takes)"},
        RefusedLine{{"meridian", "flip", "90"},
                    "degrees past the meridian 90 is not a whole number of degrees from 0 to 89"},
        RefusedLine{{"goto", "--hour-angle", "24.01", "10"},
                    "hour angle 24.01 is outside −24…+24 hours"},
        RefusedLine{{"--site", "45", "−−7", "status"},
                    "longitude \"−−7\" is not a number of degrees"},
        RefusedLine{{"--daylight-saving", "maybe", "info"},
                    "--daylight-saving \"maybe\" is neither on nor off"},
        RefusedLine{{"track", "custom", "1", "0.1"},
                    "Dec rate 0.1 cannot be set: the mount tracks in RA only (give 0)"},
        RefusedLine{{"track", "custom", "20", "0"},
                    "RA rate 20 would stop tracking (the shortfall must be below 15.0396); use "
                    "track off to stop"},
        RefusedLine{{"--sim", "--port", "/dev/null", "info"},
                    "--port and --sim both choose the mount: give one of them"},
        RefusedLine{{}, "a subcommand is required (tolvane --help lists them)"}));

// The words are well formed, so the exit code is Failed and not BadUsage. The parse itself already
// finds the device missing.
TEST(CommandLine, APortThatIsNotThereIsTheLineFailing) {
    const ParsedCommandLine line = parsed({"--port", "/dev/does-not-exist", "info"});
    EXPECT_EQ(line.problem, "the serial device /dev/does-not-exist does not exist");
    EXPECT_EQ(line.exitCode, exit_code::Failed);
}

TEST(CommandLine, TheLastOfVerboseAndQuietCounts) {
    // An option counts by its place in the whole line, whether it stands before or after the
    // subcommand: -q info -v gives Verbose.
    const struct {
        std::vector<const char*> words;
        Verbosity verbosity;
    } cases[] = {
        {{"-q", "-v", "info"}, Verbosity::Verbose},
        {{"-v", "-q", "info"}, Verbosity::Quiet},
        {{"-q", "info", "-v"}, Verbosity::Verbose},
        {{"--verbose", "info", "--quiet"}, Verbosity::Quiet},
        {{"info"}, Verbosity::Normal},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parsed(c.words).request.link.verbosity, c.verbosity) << c.words[0];
}

TEST(CommandLine, HelpShowsTheSettingsFileWhereItReallyIs) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // The value is copied because setenv may invalidate the string that getenv returned. saved
    // itself is only compared with null afterwards, which keeps a variable that was empty apart
    // from one that was unset.
    const std::string before = saved != nullptr ? saved : "";
    ::setenv("XDG_CONFIG_HOME", "/srv/observatory/config", 1);
    // The help text has to be built while the variable is changed; the environment is restored
    // before the check, so later tests in this process see their own.
    const std::string help = parsed({"--help"}).help;
    if (saved != nullptr) ::setenv("XDG_CONFIG_HOME", before.c_str(), 1);
    else ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_NE(help.find("/srv/observatory/config/tolvane/settings.ini"), std::string::npos) << help;
}

TEST(CommandLine, ReadsTheMountChoiceVerbosityAndConfig) {
    const ParsedCommandLine sim = parsed({"--sim", "-v", "park"});
    ASSERT_TRUE(sim.proceed()) << sim.problem;
    EXPECT_TRUE(sim.request.link.simulator);
    EXPECT_EQ(sim.request.link.verbosity, Verbosity::Verbose);
    EXPECT_EQ(parsed({"-q", "info"}).request.link.verbosity, Verbosity::Quiet);

    const ParsedCommandLine site = parsed({"config", "set", "site", "-33.5", "-70.25"});
    ASSERT_TRUE(site.proceed()) << site.problem;
    EXPECT_EQ(site.request.subcommand, Subcommand::Config);
    EXPECT_EQ(site.request.configAction, ConfigAction::Set);
    EXPECT_EQ(site.request.configKey, "site");
    EXPECT_EQ(site.request.configValues, (std::vector<std::string>{"-33.5", "-70.25"}));
    EXPECT_EQ(parsed({"config", "unset", "port"}).request.configAction, ConfigAction::Unset);
    EXPECT_EQ(parsed({"ports"}).request.subcommand, Subcommand::Ports);

    const ParsedCommandLine version = parsed({"--version"});
    // The version text travels in help, as the --help text does. TOLVANE_VERSION must be a string
    // literal, since it is joined with its neighbours at compile time.
    EXPECT_EQ(version.help, "tolvane " TOLVANE_VERSION "\n");
    EXPECT_EQ(version.exitCode, exit_code::Done);
}

TEST(ShellLine, TakesTheSubcommandsButNotTheLinkOptions) {
    // Plays the options the shell was started with. A line typed in the shell starts from this
    // request, so the port and the json choice are expected to carry over into the parsed line.
    Request run;
    run.link.port = "/dev/pts/7";
    run.json = true;
    const ParsedCommandLine jog = parseShellLine(shellWords("jog e 2 0.5"), run);
    ASSERT_TRUE(jog.proceed()) << jog.problem;
    EXPECT_EQ(jog.request.subcommand, Subcommand::Jog);
    EXPECT_EQ(jog.request.link.port, "/dev/pts/7");
    EXPECT_TRUE(jog.request.json);

    // A line in the shell cannot choose another port. Only the presence of a sentence is checked,
    // so its wording is free.
    const ParsedCommandLine port = parseShellLine(shellWords("info --port /dev/ttyUSB0"), run);
    EXPECT_EQ(port.exitCode, exit_code::BadUsage);
    EXPECT_FALSE(port.problem.empty());
    const ParsedCommandLine nested = parseShellLine(shellWords("shell"), run);
    EXPECT_EQ(nested.exitCode, exit_code::BadUsage);

    // The shell's own words point to its help.
    EXPECT_EQ(parseShellLine(shellWords("bogus"), run).problem,
              "\"bogus\" is not a subcommand (help lists them)");
    EXPECT_EQ(parseShellLine(shellWords("track backwards"), run).problem,
              "\"backwards\" is not a subcommand of track (track --help lists them)");
}

TEST(ShellLine, WordsKeepQuotedBlanks) {
    // Blanks at the ends and repeated blanks produce no empty words, and both kinds of quotes hold
    // a word together and are themselves removed. The quoted -05 comes out like an unquoted one,
    // so a parser cannot tell them apart.
    EXPECT_EQ(shellWords("  goto  \"05 35 17\" '-05'  "),
              (std::vector<std::string>{"goto", "05 35 17", "-05"}));
    EXPECT_TRUE(shellWords("   ").empty());
}

}  // namespace
}  // namespace tolvane::cli
