// What the mount refused, or answered with a reply that does not read as one,
// ends the tolvane command with one sentence and exit 1.
#include "tests/e2e/tolvane_on_sim.h"

namespace tolvane::e2e {
namespace {

TEST_F(TolvaneOnSim, RefusalsAndGarbledRepliesEndWithASentence) {
    const std::string GarbledStatus =
        "the mount's answer to the status query was garbled (line noise, or a late reply)";
    const struct {
        std::vector<std::string> fault;
        std::vector<std::string> words;
        std::string sentence;  // after "tolvane: "; {port} is the simulator's device
    } cases[] = {
        {{"refuse@:CM#"}, {"sync", "02h00m00s", "+60d00m00s"}, "the mount refused the sync"},
        {{"refuse@:SRA"},
         {"goto", "02h00m00s", "+60d00m00s"},
         "the mount refused the target's right ascension"},
        {{"refuse@:Q#"}, {"abort"}, "the mount refused the stop"},
        {{"refuse@:RT1#"}, {"track", "lunar"}, "the mount refused the tracking rate"},
        {{"refuse@:ST1#"}, {"track", "lunar"}, "the mount refused the tracking start"},
        {{"refuse@:SLO"},
         {"--push-time-site", "--site", "51.48", "0", "info"},
         "the mount refused the site's longitude"},
        {{"refuse@:SR"}, {"jog", "e", "8x", "0.2"}, "the mount refused the jog speed"},
        {{"silence@:SR"},
         {"jog", "e", "8x", "0.2"},
         "the mount did not answer the jog speed in time"},
        {{"garbage@:GEP#"},
         {"status"},
         "the mount's answer to the position query was garbled (line noise, or a late reply)"},
        // Not a mount without a site, nor one that is not parked.
        {{"garbage@:GLS#"}, {"status"}, GarbledStatus},
        {{"garbage@:GLS#"}, {"goto", "02h00m00s", "+60d00m00s"}, GarbledStatus},
        {{"garbage@:GLS#"}, {"sync", "02h00m00s", "+60d00m00s"}, GarbledStatus},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault.front());
        sim_.reset();
        startSim({"--fault", c.fault.front()});
        const auto ended = tolvane(c.words);
        ASSERT_TRUE(ended.exited);
        EXPECT_EQ(ended.exitCode, 1) << ended.output;
        EXPECT_EQ(ended.output, "");
        std::string sentence = c.sentence;
        const std::size_t port = sentence.find("{port}");
        if (port != std::string::npos) sentence.replace(port, 6, device_);
        EXPECT_EQ(ended.error, "tolvane: " + sentence + "\n");
    }
}

// Nothing sidereal first: the driver starts a standing mount itself.
TEST_F(TolvaneOnSim, ATrackingRateStartsAStandingMountWithoutSiderealFirst) {
    startSim();
    const auto tracked = tolvane({"--json", "track", "lunar"});
    ASSERT_TRUE(tracked.exited);
    EXPECT_EQ(tracked.exitCode, 0) << tracked.error;
    EXPECT_NE(tracked.output.find("\"tracking\":true,\"tracking_rate\":\"lunar\""),
              std::string::npos)
        << tracked.output;
    const std::string sent = hostBytes();
    EXPECT_NE(sent.find(":RT1#:GLS#:ST1#"), std::string::npos) << sent;
    EXPECT_EQ(sent.find(":RT0#"), std::string::npos) << sent;
}

// Greenwich: a longitude of 0 is a site, and the mount slews.
TEST_F(TolvaneOnSim, AGotoFromGreenwichSlews) {
    startSim({"--slew-speed", "90", "--latitude", "0", "--longitude", "0", "--gps-state", "1"});
    const auto slew =
        tolvane({"--site", "51.48", "0", "--push-time-site", "goto", "02h00m00s", "+60d00m00s"});
    ASSERT_TRUE(slew.exited);
    EXPECT_EQ(slew.exitCode, 0) << slew.error;
    const std::string sent = hostBytes();
    EXPECT_NE(sent.find(":SLA+18532800#:SLO+00000000#"), std::string::npos) << sent;
    EXPECT_NE(sent.find(":SRA010800000#:Sd+21600000#:MS1#"), std::string::npos) << sent;
}

// A site typed in decimal goes out as its nearest wire unit.
TEST_F(TolvaneOnSim, ADecimalSiteGoesOutAsTyped) {
    startSim();
    const auto pushed = tolvane({"--site", "48.1", "11.6", "push", "site"});
    ASSERT_TRUE(pushed.exited);
    EXPECT_EQ(pushed.exitCode, 0) << pushed.error;
    const std::string sent = hostBytes();
    EXPECT_NE(sent.find(":SLA+17316000#:SLO+04176000#"), std::string::npos) << sent;
}

}  // namespace
}  // namespace tolvane::e2e
