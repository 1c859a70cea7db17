// Whether a mount that acknowledged a stop stands: what the sky explains, and
// what is an axis still turning.
#include <gtest/gtest.h>

#include "host/standstill.h"
#include "tolvane/x2/extension_capabilities.h"
#include "tolvane/x2/motion_values.h"

namespace tolvane::host {
namespace {

using namespace std::chrono_literals;

// An hour of RA is 15 degrees of 3600 arcseconds, so 54000.
constexpr double ArcsecondsPerHourOfRa = 15.0 * 3600.0;
constexpr int Stopped = 0;
constexpr int Tracking = 1;

// Two reads 0.5 s apart; the RA and Dec moving at the rates given, in arcseconds per second.
bool turns(double raArcsecondsPerSecond, double decArcsecondsPerSecond, double reportedShortfall,
           double startRa = 5.0) {
    StandstillSample first;
    first.at = std::chrono::steady_clock::time_point{} + 10s;
    first.read.rightAscension = startRa;
    first.read.declination = 40.0;
    // raRate is how far the RA axis falls short of the sky: 0 when tracking sidereal, the whole
    // SiderealRate when stopped.
    first.read.raRate = reportedShortfall;
    // Comparing doubles exactly works because the callers pass the constant itself.
    first.read.systemState = reportedShortfall == SiderealRate ? Stopped : Tracking;
    StandstillSample second = first;
    second.at = first.at + 500ms;
    // Arcseconds per second, over half a second, into hours: a rate of 54 gives 27 arcseconds, or
    // 0.0005 h. The Dec below is in degrees, so the same rate there gives 0.0075.
    second.read.rightAscension = startRa + raArcsecondsPerSecond * 0.5 / ArcsecondsPerHourOfRa;
    second.read.declination = 40.0 + decArcsecondsPerSecond * 0.5 / 3600.0;
    return turnsBeyondTheSky(first, second);
}

TEST(Standstill, TheSkyExplainsAHeldADriftingAndATrackedRa) {
    // An RA that holds still or creeps at the reported shortfall is explained; another RA rate, or
    // motion in Dec, is an axis turning. With tracking off, jogs at 2x add to the drift: 1 + 2 = 3
    // east, 1 - 2 = -1 west. The western one is as fast as the drift itself, so the sign has to
    // count.
    const struct {
        const char* what;
        double ra;
        double dec;
        double shortfall;
        bool turning;
    } cases[] = {
        {"stopped, the RA held where it stopped", 0.0, 0.0, SiderealRate, false},
        {"stopped, the RA drifting with the sky", SiderealRate, 0.0, SiderealRate, false},
        {"tracking sidereal", 0.0, 0.0, 0.0, false},
        {"tracking lunar, the RA creeping at its shortfall", LunarShortfall, 0.0, LunarShortfall,
         false},
        {"stopped, the RA axis jogging east at 2x", 3 * SiderealRate, 0.0, SiderealRate, true},
        {"stopped, the RA axis jogging west at 2x", -SiderealRate, 0.0, SiderealRate, true},
        {"tracking, the RA axis at 16x", 16 * SiderealRate, 0.0, 0.0, true},
        {"the Dec axis at 2x", 0.0, 2 * SiderealRate, 0.0, true},
        {"the Dec axis at 1x, tracking off", SiderealRate, -SiderealRate, SiderealRate, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(turns(c.ra, c.dec, c.shortfall), c.turning) << c.what;
    }
}

TEST(Standstill, RaIsMeasuredTheShortWayRoundMidnight) {
    EXPECT_FALSE(turns(SiderealRate, 0.0, SiderealRate, 23.99999));
    EXPECT_TRUE(turns(-4 * SiderealRate, 0.0, SiderealRate, 0.00001));
}

TEST(Standstill, OnlyASlewInTheStatusIsMotionByItself) {
    StandstillSample read;
    // Only systemState changes from call to call, so the state alone decides. A single sample is
    // enough here, where turnsBeyondTheSky() compares two.
    for (const int state : {0, 1, 5, 6, 7}) {
        read.read.systemState = state;
        EXPECT_FALSE(slewsAfterStop(read)) << state;
    }
    for (const int state : {reported_state::Slewing, reported_state::Flipping}) {
        read.read.systemState = state;
        EXPECT_TRUE(slewsAfterStop(read)) << state;
    }
}

}  // namespace
}  // namespace tolvane::host
