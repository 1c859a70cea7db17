// The conventions a whole night meets: exit codes, verbosity, echoes, words,
// the wire log and the forms of an angle, against tolvane-sim.
#include "tests/e2e/tolvane_on_sim.h"

#include <fstream>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "sim/wire_log.h"

namespace tolvane::e2e {
namespace {

// Each test starts a simulator, runs tolvane as a user would and checks the exit code, the exact
// words on standard output and standard error, and the bytes that reached the mount. The simulator
// keeps its state and its wire log from one run to the next within a test, so a check that nothing
// was sent covers the runs before it too. Exit code 2 stands for an argument refused, 1 for a
// failure after the arguments were accepted.
TEST_F(TolvaneOnSim, ExitCodesSayWhatFailed) {
    startSim();
    // Asked for a push with no site to push: the argument is refused.
    const auto noSite = tolvane({"--push-time-site", "info"});
    EXPECT_EQ(noSite.exitCode, 2) << noSite.error;
    EXPECT_NE(noSite.error.find("needs a site"), std::string::npos) << noSite.error;
    // An empty log, not just one without :SLA, shows that the refusal came before any exchange
    // with the mount.
    EXPECT_EQ(hostBytes(), "");

    // "/dev/" is 5 bytes and the x's are 300, which gives the 305 in the message.
    const auto longPort = tolvane({"config", "set", "port", "/dev/" + std::string(300, 'x')});
    EXPECT_EQ(longPort.exitCode, 2);
    EXPECT_NE(longPort.error.find("is 305 bytes long; the settings file holds a path of at most"),
              std::string::npos)
        << longPort.error;

    // A port that is not there: the line failed, the argument was fine. Not the sim's pty
    // once gone: a test alongside may get the same number at once.
    device_ = folder_ + "/unplugged";
    const auto vanished = tolvane({"info"});
    EXPECT_EQ(vanished.exitCode, 1) << vanished.error;
}

TEST_F(TolvaneOnSim, TheLastOfQuietAndVerboseCounts) {
    startSim();
    // The two orders differ in place as well: here both flags stand before the subcommand, below
    // -q comes after it and still overrides the earlier -v.
    EXPECT_NE(tolvane({"-q", "-v", "info"}).error.find("sent     :MountInfo#"), std::string::npos);
    EXPECT_EQ(tolvane({"-v", "info", "-q"}).error, "");
}

TEST_F(TolvaneOnSim, ArgumentsAreEchoedInOrderEscapedAndCut) {
    startSim();
    // ESC [2J clears a terminal's screen. The echo must spell the escape byte as the four
    // characters \x1b, so that printing the error cannot act on the terminal.
    const auto extra = tolvane({"info", "b", "a\x1b[2J", "c"});
    EXPECT_EQ(extra.exitCode, 2);
    EXPECT_EQ(extra.error, "tolvane: the following arguments were not expected: b a\\x1b[2J c\n");

    const auto longRa = tolvane({"goto", std::string(200, '7'), "+40"});
    EXPECT_EQ(longRa.exitCode, 2);
    // Of the 200 sevens 60 are echoed, and the ellipsis inside the quotes marks the cut.
    EXPECT_EQ(longRa.error, "tolvane: RA \"" + std::string(60, '7') +
                                "…\" is not readable: write it as 05h35m17s, 05:35:17 or 5.588 "
                                "(hours)\n");
    EXPECT_EQ(hostBytes().find(":SRA"), std::string::npos);
}

TEST_F(TolvaneOnSim, TextAndJsonSayTheSameWordsAndLabelsAreWords) {
    startSim();
    const auto text = tolvane({"track", "off"});
    ASSERT_EQ(text.exitCode, 0) << text.error;
    EXPECT_NE(text.output.find("tracking rate: off\n"), std::string::npos) << text.output;
    const auto json = tolvane({"--json", "track", "off"});
    EXPECT_EQ(nlohmann::json::parse(json.output).at("tracking_rate"), "off") << json.output;

    // The first element spells out its type because the list's element type is deduced from it;
    // bare braces alone would not compile.
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"readiness"}, {"meridian"}, {"park-position"}, {"status"}}) {
        const auto shown = tolvane(words);
        ASSERT_EQ(shown.exitCode, 0) << words[0] << ": " << shown.error;
        std::istringstream lines(shown.output);
        for (std::string line; std::getline(lines, line);) {
            // Only the text before the first colon is a label, so an underscore in a value passes.
            // A line without a colon is checked whole, since substr takes npos as "to the end".
            const std::string label = line.substr(0, line.find(':'));
            EXPECT_EQ(label.find('_'), std::string::npos) << words[0] << ": " << line;
        }
    }
    // JSON keys keep their underscores: scripts look them up by these names, unlike the text
    // labels above.
    const auto keys = nlohmann::json::parse(tolvane({"--json", "readiness"}).output);
    EXPECT_TRUE(keys.contains("zero_position_confirmed")) << keys;
    EXPECT_TRUE(keys.contains("utc_offset_read")) << keys;
}

TEST_F(TolvaneOnSim, TheWireLogHasOneCommandALineWithItsUtcTime) {
    startSim({"--slew-speed", "45"});
    ASSERT_EQ(tolvane({"goto", "02h00m00s", "+60d00m00s"}).exitCode, 0);
    // The command part allows one '#' at most, and only at its end, so two commands logged on one
    // line do not match. A note may follow after two spaces and "--".
    const std::regex sent(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z host>  ([^#]*#?)(  -- .*)?)");
    std::istringstream lines(fileText(wireLog_));
    std::size_t commands = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find(" host> ") == std::string::npos) continue;
        EXPECT_TRUE(std::regex_match(line, sent)) << line;
        ++commands;
    }
    // Without a minimum count, an empty log would pass the loop above unchecked.
    EXPECT_GT(commands, 5u);
    // The target went out as two commands; each has its own line.
    bool raAlone = false;
    // The first '#' must be the last byte: in :SRA010800000# it is at index 13 of 14 bytes. A
    // second command behind it would make the size larger than 14.
    for (const sim::WireLogLine& line : sim::readWireLog(wireLog_))
        raAlone = raAlone || (line.fromHost && line.bytes.rfind(":SRA", 0) == 0 &&
                              line.bytes.find('#') + 1 == line.bytes.size());
    EXPECT_TRUE(raAlone) << fileText(wireLog_);
}

TEST_F(TolvaneOnSim, AnglesAreReadInEveryFormAPersonTypes) {
    startSim();
    const double ra = 5.0 + 35.0 / 60 + 17.0 / 3600;
    // The minus covers the whole sum, giving -5.3911; applied to the degrees alone it would give
    // -4.6089.
    const double dec = -(5.0 + 23.0 / 60 + 28.0 / 3600);
    // The second declination uses the ordinal sign º, not the degree sign °, with typographic
    // prime marks.
    const std::vector<std::string> forms[] = {
        {"05 35 17", "-05 23 28"}, {"05H35M17S", "-5º23′28″"}, {"05h35m17s", "-05D23M28S"}};
    for (const auto& form : forms) {
        const auto synced = tolvane({"--json", "sync", form[0], form[1]});
        ASSERT_EQ(synced.exitCode, 0) << form[0] << ": " << synced.error;
        const auto position = nlohmann::json::parse(synced.output);
        // The tolerance is 3.6 seconds of time here and 3.6 arcseconds for Dec below, tight enough
        // that losing the 17 or 28 seconds (0.0047 and 0.0078) fails.
        EXPECT_NEAR(position.at("ra_hours").get<double>(), ra, 1e-3) << form[0];
        EXPECT_NEAR(position.at("dec_degrees").get<double>(), dec, 1e-3) << form[1];
    }
}

TEST_F(TolvaneOnSim, TheSiteNoticeComesOnlyWhenTheSiteIsNotSent) {
    startSim();
    const auto pushed = tolvane({"--site", "45.5", "-71.25", "push", "site"});
    EXPECT_EQ(pushed.exitCode, 0) << pushed.error;
    EXPECT_EQ(pushed.error, "");
    EXPECT_NE(hostBytes().find(":SLA"), std::string::npos) << hostBytes();

    const auto kept = tolvane({"--site", "45.5", "-71.25", "info"});
    EXPECT_EQ(kept.error,
              "tolvane: --site was not sent to the mount (add --push-time-site to send it)\n");
}

TEST_F(TolvaneOnSim, SettingsThatCannotBeReadWarnOnceWithTheirLineAndTheRunGoesOn) {
    startSim();
    {
        // The inner block closes the stream, so the text is on disk before tolvane reads it.
        std::ofstream file(settings_);
        file << "[tolvane]\nSetDateTimeData=1\n[Site]\nLatitude=45,5\nLongitude=7.25\n";
    }
    const auto info = tolvane({"info"});
    EXPECT_EQ(info.exitCode, 0) << info.error;
    // Equality, not a search, proves that each warning comes once. Latitude is the file's fourth
    // line, and its bad value drops the site although the longitude is readable.
    EXPECT_EQ(info.error, "tolvane: warning: " + settings_ +
                              " line 1: section [tolvane] is not read: section names are "
                              "case-sensitive ([Tolvane])\n"
                              "tolvane: warning: " +
                              settings_ +
                              " line 4: Latitude \"45,5\" is not a number of degrees; the site "
                              "is not set\n");
    // The lower-case section's push was not read: nothing was pushed.
    EXPECT_EQ(hostBytes().find(":SLA"), std::string::npos);
    // -q keeps standard error for failures.
    EXPECT_EQ(tolvane({"-q", "info"}).error, "");
}

}  // namespace
}  // namespace tolvane::e2e
