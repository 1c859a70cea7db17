// The built tolvane command against the built tolvane-sim over a real pseudo-terminal.
#include "tests/e2e/tolvane_on_sim.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace tolvane::e2e {
namespace {

// The link is checked from both ends: what tolvane prints, and which bytes the simulator logged.
// No "not heard" in the log means the first handshake already went out at the rate the mount
// listens to.
TEST_F(TolvaneOnSim, LinksAt115200AndReadsTheMount) {
    startSim({"--model", "0061"});
    const auto info = tolvane({"info"});
    ASSERT_TRUE(info.exited);
    EXPECT_EQ(info.exitCode, 0) << info.error;
    EXPECT_NE(info.output.find("model:          CEM60-EC"), std::string::npos) << info.output;
    EXPECT_NE(info.output.find("firmware:       20261201MBRD 20261115HCTL"), std::string::npos);
    const std::string wire = fileText(wireLog_);
    EXPECT_EQ(wire.find("not heard"), std::string::npos) << wire;
    // tolvane's link reads the status in place of selecting a rate.
    EXPECT_EQ(hostBytes().find(":MountInfo#:GLS#:GMT#:GAL#"), 0u) << wire;
    // find() == 0 above fixes the order of the opening queries. This line adds that linking must
    // not send a tracking-rate command, which would change the mount's state merely by connecting.
    EXPECT_EQ(hostBytes().find(":RT"), std::string::npos) << wire;
}

TEST_F(TolvaneOnSim, FallsBackTo9600WhenTheMountHearsOnlyThat) {
    startSim({"--baud-only", "9600"});
    const auto info = tolvane({"--json", "info"});
    ASSERT_TRUE(info.exited);
    EXPECT_EQ(info.exitCode, 0) << info.error;
    EXPECT_NE(info.output.find("\"model\":\"CEM120\""), std::string::npos) << info.output;
    // One handshake unheard at 115200, the next one heard and answered.
    const std::string wire = fileText(wireLog_);
    // The offset is kept so that the next search starts at the unheard handshake and can only
    // match a later one.
    const std::size_t unheard = wire.find(":MountInfo#  -- not heard at 115200 baud");
    ASSERT_NE(unheard, std::string::npos) << wire;
    // The newline straight after the # matters: an unheard handshake carries a "-- not heard"
    // suffix there, so this pattern matches only one the mount did hear.
    EXPECT_NE(wire.find("host>  :MountInfo#\n", unheard), std::string::npos) << wire;
    EXPECT_EQ(count(wire, "not heard"), 1u) << wire;
}

TEST_F(TolvaneOnSim, NoMountAnsweringIsOneSentence) {
    startSim({"--fault", "silence"});
    const auto info = tolvane({"info"});
    ASSERT_TRUE(info.exited);
    EXPECT_EQ(info.exitCode, 1);
    // The whole of standard error is compared, so a second sentence or a stray progress line fails
    // the test.
    EXPECT_EQ(info.error, "tolvane: no mount answered at 115200 or 9600 baud on " + device_ + "\n");
}

TEST_F(TolvaneOnSim, FollowsAGotoToItsEnd) {
    // The mount starts at the pole, so Dec +60 is a slew of 30°, long enough for progress to be
    // reported on the way.
    startSim({"--slew-speed", "30"});
    const auto slew = tolvane({"goto", "02h00m00s", "+60d00m00s"});
    ASSERT_TRUE(slew.exited);
    EXPECT_EQ(slew.exitCode, 0) << slew.error;
    EXPECT_NE(slew.output.find("position:    02h00m00.0s +60d00m00s"), std::string::npos)
        << slew.output;
    // Not a terminal: plain progress lines with the distance left.
    EXPECT_NE(slew.error.find("° left after"), std::string::npos) << slew.error;
    const std::string sent = hostBytes();
    // Coordinates travel as whole hundredths of an arcsecond, 360000 to the degree. RA 2h is 30°,
    // so 30 × 360000 = 10800000, padded to nine digits; Dec 60° gives 21600000. The single string
    // also pins the order: both target coordinates must arrive before :MS1# starts the slew.
    EXPECT_NE(sent.find(":SRA010800000#:Sd+21600000#:MS1#"), std::string::npos) << sent;
    // Linking sends one :GLS# by itself, so a count of two needs at least one more status query
    // after the link is up.
    EXPECT_GE(count(sent, ":GLS#"), 2u);
}

TEST_F(TolvaneOnSim, J2000CoordinatesReachTheMountAsTheApparentPlaceOfNow) {
    startSim();
    const auto synced = tolvane({"--json", "sync", "--j2000", "2h00m00s", "+80°00′00″"});
    ASSERT_EQ(synced.exitCode, 0) << synced.error;
    const auto result = nlohmann::json::parse(synced.output);
    // The J2000 fields echo the place as the user typed it, while dec_degrees further down is the
    // converted place. The test needs both to measure the shift between them.
    EXPECT_DOUBLE_EQ(result.at("j2000_ra_hours").get<double>(), 2.0);
    EXPECT_DOUBLE_EQ(result.at("j2000_dec_degrees").get<double>(), 80.0);
    // Precession moves this place north by about 17" a year since 2000; the mount,
    // told where it points, reads that back.
    const double years =
        std::chrono::duration<double>(std::chrono::system_clock::now() -
                                      std::chrono::system_clock::from_time_t(946728000))
            .count() /
        (365.25 * 86400.0);
    // The shift is in arcseconds, and 946728000 above is noon UTC on 1 January 2000. After 26
    // years precession gives about 17 × 26 = 442", inside the bounds of 364" and 546". The bounds
    // grow with the years so that the test does not expire, and their width leaves room for
    // aberration and nutation, which come and go by some tens of arcseconds.
    const double northward = (result.at("dec_degrees").get<double>() - 80.0) * 3600.0;
    EXPECT_GT(northward, 14.0 * years) << synced.output;
    EXPECT_LT(northward, 21.0 * years) << synced.output;
}

TEST_F(TolvaneOnSim, AGotoOnAMountWithoutASiteSaysSoAndSendsNoTarget) {
    // Latitude 0 and longitude 0 together with this GPS state are what tolvane takes for a site
    // that was never set.
    startSim({"--latitude", "0", "--longitude", "0", "--gps-state", "1"});
    const auto slew = tolvane({"goto", "02h00m00s", "+60d00m00s"});
    ASSERT_TRUE(slew.exited);
    EXPECT_EQ(slew.exitCode, 1);
    EXPECT_EQ(slew.error,
              "tolvane: the mount's site is not set (give --site LAT LON with "
              "--push-time-site, or set it on the hand controller)\n");
    // The refusal has to come before the first target command: a target already stored in the
    // mount could be used by a later slew.
    const std::string sent = hostBytes();
    EXPECT_EQ(sent.find(":SRA"), std::string::npos) << sent;
    EXPECT_EQ(sent.find(":MS1#"), std::string::npos) << sent;
}

TEST_F(TolvaneOnSim, ParksAndUnparks) {
    startSim({"--slew-speed", "45"});
    // Each tolvane() call is a process of its own with a new link, so the parked state seen by
    // status and lifted by unpark is held by the simulator, not by the command.
    const auto park = tolvane({"--json", "park"});
    ASSERT_TRUE(park.exited);
    EXPECT_EQ(park.exitCode, 0) << park.error;
    // The mount it talked to leads the result: a script can tell it from the simulator.
    EXPECT_EQ(park.output, "{\"port\":\"" + device_ + "\",\"simulated\":false,\"parked\":true}\n");
    const auto status = tolvane({"--json", "status"});
    EXPECT_NE(status.output.find("\"parked\":true"), std::string::npos) << status.output;
    // The driver's own status panel, read through its settings dialog closed with Cancel.
    EXPECT_NE(status.output.find("\"system_state\":\"mount parked\""), std::string::npos)
        << status.output;

    const auto unpark = tolvane({"--json", "unpark"});
    ASSERT_TRUE(unpark.exited);
    EXPECT_EQ(unpark.exitCode, 0) << unpark.error;
    EXPECT_EQ(nlohmann::json::parse(unpark.output).at("parked"), false) << unpark.output;
    const std::string sent = hostBytes();
    // These two checks show that both commands were sent at some time; they say nothing about
    // their order.
    EXPECT_NE(sent.find(":MP1#"), std::string::npos);
    EXPECT_NE(sent.find(":MP0#"), std::string::npos);
}

TEST_F(TolvaneOnSim, SetsAndReportsTrackingRates) {
    startSim();
    struct RateCase {
        std::vector<std::string> words;
        const char* command;
        const char* report;
    };
    // A custom rate is given as arcseconds per second short of sidereal and sent as a fraction of
    // sidereal in ten-thousandths: 1.0 leaves 14.041 of 15.041, which is 0.9335, hence :RR09335#.
    // The rate value precedes :RT4#, which selects it. The rows share one simulator and run in
    // order, so "off" comes last, after a row that turned tracking on.
    const RateCase cases[] = {
        {{"track", "lunar"}, ":RT1#", "\"tracking\":true,\"tracking_rate\":\"lunar\""},
        {{"track", "solar"}, ":RT2#", "\"tracking\":true,\"tracking_rate\":\"solar\""},
        {{"track", "custom", "1.0", "0"},
         ":RR09335#:RT4#",
         "\"tracking\":true,\"tracking_rate\":\"custom\""},
        {{"track", "sidereal"},
         ":RT0#:ST1#",
         "\"tracking\":true,\"tracking_rate\":\"sidereal_or_king\""},
        {{"track", "off"}, ":ST0#", "\"tracking\":false,\"tracking_rate\":\"off\""},
    };
    for (const RateCase& rate : cases) {
        std::vector<std::string> words{"--json"};
        words.insert(words.end(), rate.words.begin(), rate.words.end());
        const auto tracked = tolvane(words);
        EXPECT_EQ(tracked.exitCode, 0) << rate.command << tracked.error;
        EXPECT_NE(tracked.output.find(rate.report), std::string::npos) << tracked.output;
        // The wire log grows over all the rows, so this finds a command sent at any time since the
        // simulator started. It proves something about the current row only because each row's
        // command string differs from the others; a new row must keep to that.
        EXPECT_NE(hostBytes().find(rate.command), std::string::npos) << rate.command;
    }
}

// Exit code 2 marks arguments refused up front, as opposed to 1 for a command that failed while
// running.
TEST_F(TolvaneOnSim, RefusedArgumentsReachNothing) {
    startSim();
    const std::string NoSiteHelp =
        "give --site LAT LON (longitude east-positive) or store Latitude and Longitude in "
        "section [Site] of the settings file";
    struct Refusal {
        std::vector<std::string> words;
        std::string sentence;
    };
    // The bad value is quoted in the sentence as it was typed. "-1" and "-90" style numbers must
    // be read as values, not as options, to get as far as the range check. The --sim row clashes
    // with the --port that the fixture passes on each run.
    const Refusal refusals[] = {
        {{"goto", "05h35m17s", "95"}, "Dec 95 is outside −90…+90"},
        {{"sync", "05h61m", "10"}, "RA 05h61m has a minutes or seconds field of 60 or more"},
        {{"jog", "n", "3x", "1"},
         "rate \"3x\" is not one of 1x, 2x, 8x, 16x, 64x, 128x or 256x nor an index 0–6"},
        {{"jog", "n", "2", "-1"}, "jog time -1 must be above 0 seconds"},
        {{"track", "custom", "fast", "0"},
         "RA rate \"fast\" is not a finite number of arcseconds per second"},
        {{"track", "custom", "1.0", "0.5"},
         "Dec rate 0.5 cannot be set: the mount tracks in RA only (give 0)"},
        {{"track", "custom", "15.041", "0"},
         "RA rate 15.041 would stop tracking (the shortfall must be below 15.0396); use track "
         "off to stop"},
        {{"--sim", "info"}, "--port and --sim both choose the mount: give one of them"},
        // A site never given would go out as 0/0 and erase the mount's own.
        {{"push", "site"}, "sending the site needs a site: " + NoSiteHelp},
        {{"--push-time-site", "info"}, "pushing the time and site needs a site: " + NoSiteHelp},
    };
    for (const Refusal& refusal : refusals) {
        const auto refused = tolvane(refusal.words);
        ASSERT_TRUE(refused.exited);
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_EQ(refused.error, "tolvane: " + refusal.sentence + "\n");
        EXPECT_EQ(refused.output, "");
    }
    // Checked once after all the rows: not even the :MountInfo# handshake went out, so the
    // arguments are judged before the mount is contacted.
    EXPECT_EQ(hostBytes(), "") << fileText(wireLog_);
}

// A sync is the person's decision: far off or under the horizon it is told, not refused.
TEST_F(TolvaneOnSim, ASyncFarOffOrBelowTheHorizonIsWarnedNotRefused) {
    startSim();  // at the pole; its site 45.5N, where Dec +60 never sets and -70 never rises
    const auto far = tolvane({"sync", "02h00m00s", "+60d00m00s"});
    ASSERT_TRUE(far.exited);
    EXPECT_EQ(far.exitCode, 0) << far.error;
    // rfind with position 0 can match only at the very start, so this is a starts-with test. The
    // distance is 90 − 60 = 30°.
    EXPECT_EQ(far.error.rfind("tolvane: warning: the sync took 02h00m00.0s +60d00m00s, 30.00° "
                              "from where the mount reported itself (",
                              0),
              0u)
        << far.error;
    EXPECT_EQ(count(far.error, "\n"), 1u) << far.error;
    // Only the Dec of the old position is compared, because at the pole the RA carries no
    // information about where the mount points.
    EXPECT_NE(far.error.find(" +90d00m00s)\n"), std::string::npos) << far.error;
    EXPECT_NE(far.output.find("dec degrees: 60.000000"), std::string::npos) << far.output;

    // Each distance is measured from the sync before it, so the rows depend on their order: 60 to
    // 60.5 is 0.5°, 60.5 to −70 is 130.5°, −70 to −70.5 is 0.5°. The RA stays at 2h, which makes
    // the distance equal the difference in Dec. The last row is near but below the horizon, so it
    // shows that this alone brings the warning. At latitude 45.5 a Dec of −70 climbs no higher
    // than 90 − 45.5 − 70 = −25.5°.
    const struct {
        const char* dec;
        double decDegrees;
        double distance;
        bool below;
    } cases[] = {
        {"+60d30m00s", 60.5, 0.5, false},
        {"-70d00m00s", -70.0, 130.5, true},
        {"-70d30m00s", -70.5, 0.5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dec);
        const auto synced = tolvane({"--json", "sync", "02h00m00s", c.dec});
        ASSERT_TRUE(synced.exited);
        EXPECT_EQ(synced.exitCode, 0) << synced.error;
        const auto json = nlohmann::json::parse(synced.output);
        EXPECT_NEAR(json.at("sync_distance_degrees").get<double>(), c.distance, 1e-4);
        EXPECT_EQ(json.contains("warning"), c.below || c.distance > 10.0) << synced.output;
        // The warning goes to both places or to neither: the JSON field for scripts, standard
        // error for a person.
        EXPECT_EQ(synced.error.empty(), !json.contains("warning")) << synced.error;
        if (c.below) {
            EXPECT_NE(json.at("warning").get<std::string>().find(
                          "° below the horizon at 45.5N 7.25E now"),
                      std::string::npos)
                << synced.output;
        }
        // What the mount reports now, not a position read before the sync.
        EXPECT_EQ(json.at("dec_degrees").get<double>(), c.decDegrees);
    }
}

TEST_F(TolvaneOnSim, TheShellKeepsOneLinkForManyLines) {
    startSim();
    // Six lines go in but three are counted: info, jog and track. The blank line and quit do not
    // count, and status comes after quit.
    const auto shell = startTolvane({"shell"}, "info\njog up 1x 1\n\ntrack lunar\nquit\nstatus\n")
                           ->finish(CommandEndsWithin);
    ASSERT_TRUE(shell.exited);
    // One line was refused: the shell says so at its end and exits non-zero.
    EXPECT_EQ(shell.exitCode, 1) << shell.error;
    EXPECT_NE(shell.error.find("tolvane: 1 of the shell's 3 lines failed\n"), std::string::npos)
        << shell.error;
    EXPECT_NE(shell.output.find("model:          CEM120"), std::string::npos) << shell.output;
    EXPECT_NE(shell.output.find("tracking rate: lunar"), std::string::npos) << shell.output;
    // A refused line is one sentence, and the shell goes on; nothing after quit runs.
    EXPECT_NE(shell.error.find("tolvane: direction \"up\" is not one of n, s, e, w\n"),
              std::string::npos)
        << shell.error;
    EXPECT_EQ(shell.output.find("position:"), std::string::npos);
    // A single handshake for all the lines shows that the refused jog did not cost the link
    // either.
    EXPECT_EQ(count(hostBytes(), ":MountInfo#"), 1u);
}

TEST_F(TolvaneOnSim, PushesTheSiteEastPositiveAsTheUserGaveIt) {
    startSim();
    const auto pushed = tolvane({"--push-time-site", "--site", "-33.5", "-70.25", "--utc-offset",
                                 "-4", "--daylight-saving", "off", "--json", "status"});
    ASSERT_TRUE(pushed.exited);
    EXPECT_EQ(pushed.exitCode, 0) << pushed.error;
    const std::string sent = hostBytes();
    // The offset is sent in minutes: −4 h × 60 = −240.
    EXPECT_NE(sent.find(":SDS0#:SG-240#"), std::string::npos) << sent;
    // −70.25° × 360000 = −25290000. The sign must survive: a west-positive mix-up would put the
    // mount 140.5° away in longitude.
    EXPECT_NE(sent.find(":SLO-25290000#"), std::string::npos) << sent;
    const auto site = nlohmann::json::parse(pushed.output).at("mount_site");
    EXPECT_DOUBLE_EQ(site.at("latitude").get<double>(), -33.5) << pushed.output;
    EXPECT_DOUBLE_EQ(site.at("longitude").get<double>(), -70.25) << pushed.output;
    // Only for this run: the settings file keeps no "SetDateTimeData".
    std::ifstream stored(settings_);
    std::stringstream storedText;
    storedText << stored.rdbuf();
    // A run that wrote no settings file passes as well, since the text read is then empty.
    EXPECT_EQ(storedText.str().find("SetDateTimeData"), std::string::npos);
}

TEST_F(TolvaneOnSim, AGotoPastItsTimeLimitIsStopped) {
    startSim({"--slew-speed", "1"});
    // 0.02 minutes is 1.2 s, and the low slew speed keeps the 30° slew going well past that.
    const auto ended = tolvane({"--time-limit", "0.02", "goto", "02h00m00s", "+60d00m00s"});
    ASSERT_TRUE(ended.exited);
    EXPECT_EQ(ended.exitCode, 1);
    // Progress lines come before it on standard error, so only the last line is compared.
    EXPECT_EQ(lastLine(ended.error),
              "tolvane: the goto did not end within 0.02 minutes; the mount acknowledged the stop"
              ": the slew stopped; tracking is left as it was");
    const std::string sent = hostBytes();
    // The search for the stop begins at the slew command, so a :Q# sent earlier does not count.
    // Without any :MS1# the start is npos and the check fails too.
    EXPECT_NE(sent.find(":Q#", sent.find(":MS1#")), std::string::npos) << sent;
}

TEST_F(TolvaneOnSim, WithoutPortTheStoredPortNameIsUsed) {
    startSim();
    // The stream is a temporary, closed and flushed at the end of this statement, so the file is
    // complete before tolvane reads it.
    std::ofstream(settings_) << "[Tolvane]\nPortName=" << device_ << "\n";
    // The process is built by hand because the fixture's helper names the port on the command
    // line, which would hide the stored one.
    const auto info =
        ChildProcess({TOLVANE_PROGRAM, "--settings", settings_, "info"}, "", DisplayVariables)
            .finish(CommandEndsWithin);
    ASSERT_TRUE(info.exited);
    EXPECT_EQ(info.exitCode, 0) << info.error;
    EXPECT_NE(info.output.find("port:           " + device_), std::string::npos) << info.output;
    EXPECT_EQ(info.error, "");  // no word of a built-in simulator
    EXPECT_NE(hostBytes().find(":MountInfo#"), std::string::npos);
}

TEST_F(TolvaneOnSim, TheSettingsDialogWithoutADisplayIsOneSentence) {
    startSim();
    const auto dialog = tolvane({"settings"});
    ASSERT_TRUE(dialog.exited);
    EXPECT_EQ(dialog.exitCode, 1);
#if defined(TOLVANE_WITH_QT)
    EXPECT_EQ(dialog.error,
              "tolvane: the settings dialog needs a display; set DISPLAY or run "
              "under a desktop session\n");
#else
    EXPECT_EQ(dialog.error,
              "tolvane: this build has no Qt, so it cannot show the settings dialog\n");
#endif
}

TEST_F(TolvaneOnSim, AMissingPortIsOneSentenceAndTheLineFailing) {
    // No simulator is started here; the path alone decides the outcome.
    device_ = "/dev/does-not-exist";
    const auto refused = tolvane({"info"});
    ASSERT_TRUE(refused.exited);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.error, "tolvane: the serial device /dev/does-not-exist does not exist\n");
}

// The port gone for good during a goto: tolvane links again on the host's
// schedule until its time limit, then says the goto could not be stopped.
TEST_F(TolvaneOnSim, APortGoneForGoodDuringAGotoEndsAtTheTimeLimitUnstopped) {
    // Pulled through the simulator's link, which goes with the port: the freed
    // terminal may soon be another test's, and the re-link must not open it.
    const std::string link = folder_ + "/mount";
    startSim({"--link", link, "--vanish-ms", "-1", "--slew-speed", "2"});
    // Set after startSim, which deals with the device path itself; set earlier, the link could be
    // replaced by the terminal's own path.
    device_ = link;
    // The process is started without waiting for its end, because the port has to be pulled while
    // the goto is running.
    auto slew = startTolvane({"--time-limit", "0.05", "goto", "02h00m00s", "+60d00m00s"});
    // A progress line proves the slew has begun. Pulled earlier, the port would be lost while
    // linking, which is a different failure with other words.
    ASSERT_TRUE(slew->awaitError("left after", 10s)) << "the goto never started";
    const auto pulledAt = std::chrono::steady_clock::now();
    sim_->signal(SIGUSR1);
    // The wait is longer than the 8 s allowed below, so a slow ending is still measured and
    // reported as slow rather than cut off as a hang. The time limit itself is 0.05 × 60 = 3 s.
    const auto ended = slew->finish(15s);
    const auto took = std::chrono::steady_clock::now() - pulledAt;
    ASSERT_TRUE(ended.exited) << "tolvane hung after the port vanished";
    EXPECT_LT(took, 8s);
    EXPECT_EQ(ended.exitCode, 1);
    const std::string loss = "the serial device " + device_ +
                             " went away during the position query (unplugged, or closed by the "
                             "other end)";
    // This notice is searched for, not compared as the last line, because the final sentence
    // follows it. Both must give the same reason for the loss.
    EXPECT_NE(ended.error.find("tolvane: lost the mount: " + loss + "; linking again\n"),
              std::string::npos)
        << ended.error;
    EXPECT_EQ(lastLine(ended.error),
              "tolvane: the line to the mount was lost during the goto: " + loss +
                  "; it did not answer again within 0.05 minutes, so the goto could not be "
                  "stopped: the mount may still be moving")
        << ended.error;
}

}  // namespace
}  // namespace tolvane::e2e
