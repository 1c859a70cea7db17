// The mount moves with its clock: slews take time and report state 2 until they
// arrive, parking ends in state 6, zero in state 7, tracking and jogs move the axes.
#include "sim_rig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tolvane::sim::testing {
namespace {

int systemState(SimRig& rig) { return rig.reply(":GLS#", 24)[18] - '0'; }
HorizonDirection pointing(SimRig& rig) {
    return rig.mount->alter([](MountModel& model) { return model.pointingHorizon(); });
}
constexpr double Units = UnitsPerDegree;

class MountMotion : public ::testing::Test {
protected:
    SimRig rig;
};

TEST_F(MountMotion, SlewReportsSlewingUntilItArrivesThenTracks) {
    // From the pole to RA 9 h, Dec +30: 60 degrees of Dec at 2 degrees a second.
    ASSERT_EQ(rig.reply(":SRA048600000#", 1), "1");
    ASSERT_EQ(rig.reply(":Sd+10800000#", 1), "1");
    ASSERT_EQ(rig.reply(":MS1#", 1), "1");
    EXPECT_EQ(systemState(rig), 2);
    rig.advance(15.0);
    EXPECT_EQ(systemState(rig), 2);
    EXPECT_NEAR(rig.mount->state().decUnits, 60.0 * Units, 1.0);
    rig.advance(14.9);
    EXPECT_EQ(systemState(rig), 2);
    rig.advance(0.2);
    EXPECT_EQ(systemState(rig), 1);
    EXPECT_EQ(rig.reply(":GEP#", 21), "+1080000004860000000#");
    // Sidereal tracking holds the sky position.
    rig.advance(600.0);
    EXPECT_EQ(rig.reply(":GEP#", 21), "+1080000004860000000#");
}

// Sped up ten times: the same slew arrives in a tenth of the clock's time, and
// the mount's own clock runs ten times as fast.
TEST(MountMotionSpedUp, TheMountsTimeRunsAtItsScale) {
    SimOptions options = fixtureOptions();
    options.mount.timeScale = 10.0;
    SimRig rig(options);
    ASSERT_EQ(rig.reply(":SRA048600000#", 1), "1");
    ASSERT_EQ(rig.reply(":Sd+10800000#", 1), "1");
    ASSERT_EQ(rig.reply(":MS1#", 1), "1");
    rig.advance(2.9);
    EXPECT_EQ(systemState(rig), 2);
    rig.advance(0.2);
    EXPECT_EQ(systemState(rig), 1);
    EXPECT_NEAR(rig.mount->state().millisSinceJ2000, FixtureMillis + 31000.0, 1.0);
}

TEST_F(MountMotion, SlewBelowTheAltitudeLimitIsRefused) {
    ASSERT_EQ(rig.reply(":SAL+30#", 1), "1");
    // At the meridian, Dec -30 stands 14.5 degrees high at latitude 45.5.
    const long long raAtMeridian = static_cast<long long>(FixtureSiderealDegrees * Units);
    ASSERT_EQ(rig.reply(":SRA0" + std::to_string(raAtMeridian) + "#", 1), "1");
    ASSERT_EQ(rig.reply(":Sd-10800000#", 1), "1");
    EXPECT_EQ(rig.reply(":MS1#", 1), "0");
    EXPECT_EQ(systemState(rig), 7);
    // 40 degrees high is fine.
    ASSERT_EQ(rig.reply(":Sd+10800000#", 1), "1");
    EXPECT_EQ(rig.reply(":MS1#", 1), "1");
}

TEST_F(MountMotion, ParkEndsInStateSixAtTheParkPositionAndUnparkTracks) {
    ASSERT_EQ(rig.reply(":SPA064800000#", 1), "1");  // due south
    ASSERT_EQ(rig.reply(":SPH10800000#", 1), "1");   // 30 degrees high
    ASSERT_EQ(rig.reply(":MP1#", 1), "1");
    EXPECT_EQ(systemState(rig), 2);
    // From the pole to Dec -14.5: 104.5 degrees, about 52 seconds.
    rig.advance(50.0);
    EXPECT_EQ(systemState(rig), 2);
    rig.advance(5.0);
    EXPECT_EQ(systemState(rig), 6);
    EXPECT_NEAR(pointing(rig).altitudeDegrees, 30.0, 1e-6);
    EXPECT_NEAR(pointing(rig).azimuthDegrees, 180.0, 1e-6);
    // A parked mount stays put while the sky turns, and refuses to slew or track.
    rig.advance(3600.0);
    EXPECT_NEAR(pointing(rig).altitudeDegrees, 30.0, 1e-6);
    EXPECT_EQ(rig.reply(":MS1#", 1), "0");
    EXPECT_EQ(rig.reply(":ST1#", 1), "0");
    EXPECT_EQ(systemState(rig), 6);
    ASSERT_EQ(rig.reply(":MP0#", 1), "1");
    EXPECT_EQ(systemState(rig), 1);
}

TEST_F(MountMotion, ZeroPositionAndMechanicalZeroSearchEndInStateSeven) {
    ASSERT_EQ(rig.reply(":SRA048600000#", 1), "1");
    ASSERT_EQ(rig.reply(":Sd+00000000#", 1), "1");
    ASSERT_EQ(rig.reply(":CM#", 1), "1");
    ASSERT_EQ(rig.reply(":MH#", 1), "1");
    EXPECT_EQ(systemState(rig), 2);
    rig.advance(46.0);  // 90 degrees of Dec
    EXPECT_EQ(systemState(rig), 7);
    EXPECT_EQ(rig.reply(":GEP#", 21).substr(0, 9), "+32400000");

    ASSERT_EQ(rig.reply(":CM#", 1), "1");
    ASSERT_EQ(rig.reply(":MSH#", 1), "1");
    rig.advance(46.0);  // the search runs at half speed
    EXPECT_EQ(systemState(rig), 2);
    rig.advance(46.0);
    EXPECT_EQ(systemState(rig), 7);
    EXPECT_EQ(rig.mount->state().zeroSearchesDone, 1);
}

TEST_F(MountMotion, FlatsSequenceEndsPointingStraightUpWithTrackingOff) {
    ASSERT_EQ(rig.reply(":ST1#", 1), "1");
    for (const char* command : {":Sa+32400000#", ":Sz000000000#", ":MSS#", ":ST0#"})
        ASSERT_EQ(rig.reply(command, 1), "1") << command;
    EXPECT_EQ(systemState(rig), 2);
    rig.advance(30.0);
    EXPECT_EQ(systemState(rig), 0);
    EXPECT_NEAR(pointing(rig).altitudeDegrees, 90.0, 1e-6);
}

TEST_F(MountMotion, StopAllMotionEndsASlew) {
    ASSERT_EQ(rig.reply(":Sd+10800000#", 1), "1");
    ASSERT_EQ(rig.reply(":MS1#", 1), "1");
    rig.advance(10.0);
    ASSERT_EQ(rig.reply(":Q#", 1), "1");
    EXPECT_EQ(systemState(rig), 0);
    const double dec = rig.mount->state().decUnits;
    EXPECT_NEAR(dec, 70.0 * Units, 1.0);
    rig.advance(10.0);
    EXPECT_EQ(rig.mount->state().decUnits, dec);
}

TEST_F(MountMotion, JogsMoveTheAxesAtTheChosenSpeedUntilStopped) {
    ASSERT_EQ(rig.reply(":Sd+00000000#", 1), "1");
    ASSERT_EQ(rig.reply(":CM#", 1), "1");
    ASSERT_EQ(rig.reply(":ST1#", 1), "1");
    ASSERT_EQ(rig.reply(":SR7#", 1), "1");  // 256 times sidereal
    ASSERT_EQ(rig.exchange(":mn#", 0).result, 0);
    rig.advance(2.0);
    const double jogUnits = 256 * SiderealArcsecPerSecond * 100.0 * 2.0;
    EXPECT_NEAR(rig.mount->state().decUnits, jogUnits, 1.0);
    ASSERT_EQ(rig.reply(":qD#", 1), "1");
    rig.advance(2.0);
    EXPECT_NEAR(rig.mount->state().decUnits, jogUnits, 1.0);

    const double ra = rig.mount->state().raUnits;
    ASSERT_EQ(rig.reply(":SR1#", 1), "1");
    ASSERT_EQ(rig.exchange(":mw#", 0).result, 0);
    rig.advance(10.0);
    EXPECT_NEAR(rig.mount->state().raUnits, ra - SiderealArcsecPerSecond * 100.0 * 10.0, 1.0);
    ASSERT_EQ(rig.reply(":qR#", 1), "1");
    EXPECT_EQ(systemState(rig), 1);
}

TEST_F(MountMotion, RaDriftsByTheShortfallOfTheTrackingRate) {
    ASSERT_EQ(rig.reply(":Sd+00000000#", 1), "1");
    ASSERT_EQ(rig.reply(":CM#", 1), "1");
    // Standing still, the sky runs past at the full sidereal rate.
    double ra = rig.mount->state().raUnits;
    rig.advance(100.0);
    EXPECT_NEAR(rig.mount->state().raUnits - ra, SiderealArcsecPerSecond * 100.0 * 100.0, 1e-3);
    ASSERT_EQ(rig.reply(":ST1#", 1), "1");
    ASSERT_EQ(rig.reply(":RT1#", 1), "1");  // lunar: 0.549 arcsec a second short
    ra = rig.mount->state().raUnits;
    rig.advance(100.0);
    EXPECT_NEAR(rig.mount->state().raUnits - ra, 0.5490149 * 100.0 * 100.0, 1e-3);
    ASSERT_EQ(rig.reply(":RR05000#", 1), "1");  // half the sidereal rate
    ASSERT_EQ(rig.reply(":RT4#", 1), "1");
    ra = rig.mount->state().raUnits;
    rig.advance(100.0);
    EXPECT_NEAR(rig.mount->state().raUnits - ra, 0.5 * SiderealArcsecPerSecond * 100.0 * 100.0,
                1e-3);
    EXPECT_EQ(rig.reply(":GLS#", 24)[19], '4');
}

// Synced half an hour east of the meridian, the tube looks east (pier side 1).
class MeridianCase : public MountMotion {
protected:
    void SetUp() override {
        const long long ra = static_cast<long long>((FixtureSiderealDegrees + 7.5) * Units);
        ASSERT_EQ(rig.reply(":SRA0" + std::to_string(ra) + "#", 1), "1");
        ASSERT_EQ(rig.reply(":Sd+10800000#", 1), "1");
        ASSERT_EQ(rig.reply(":CM#", 1), "1");
        ASSERT_EQ(rig.reply(":ST1#", 1), "1");
        ASSERT_EQ(rig.reply(":GEP#", 21)[18], '1');
    }
};

TEST_F(MeridianCase, StopTreatmentStopsTrackingPastTheLimit) {
    ASSERT_EQ(rig.reply(":SMT002#", 1), "1");
    rig.advance(30 * 60.0);  // 7.5 degrees: 0.02 degree short of the meridian plus 2
    EXPECT_EQ(systemState(rig), 1);
    rig.advance(10 * 60.0);
    EXPECT_EQ(systemState(rig), 0);
}

TEST_F(MeridianCase, FlipTreatmentFlipsToTheOtherSide) {
    ASSERT_EQ(rig.reply(":SMT105#", 1), "1");
    rig.advance(31 * 60.0);
    EXPECT_EQ(systemState(rig), 1);
    rig.advance(20 * 60.0);
    EXPECT_EQ(systemState(rig), 4);
    const std::string before = rig.reply(":GEP#", 21);
    rig.advance(91.0);  // half a turn of the axes at 2 degrees a second
    EXPECT_EQ(systemState(rig), 1);
    const std::string after = rig.reply(":GEP#", 21);
    EXPECT_EQ(after.substr(0, 18), before.substr(0, 18));  // the same place in the sky
    EXPECT_EQ(after[18], '0');
}

}  // namespace
}  // namespace tolvane::sim::testing
