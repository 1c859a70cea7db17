#include <gtest/gtest.h>

#include <string>

#include "tolvane/x2/capability_ids.h"
#include "tolvane/x2/extension_capabilities.h"
#include "tolvane/x2/result_codes.h"
#include "tests/plugin/linked_driver_fixture.h"

namespace tolvane {
namespace {

using testing::DriverRig;
using testing::FakeTextSink;
using testing::LinkedDriverTest;
using testing::statusReply;
using testing::Writes;

constexpr char ParkedState = '6';
constexpr char SlewingState = '2';
constexpr char TimeZoneReply[] = "+06000730555200000#";

std::string refusalText(X2Mount& mount) {
    FakeTextSink sink;
    mount.reportLastRefusal(sink);
    return sink.text;
}

TEST(ExtensionCapabilities, LookupAnswersEachOfOurOwnIdentifiers) {
    DriverRig rig;
    X2Mount& mount = *rig.mount;
    const struct {
        const char* identifier;
        void* expected;
    } cases[] = {
        {capability::ClockAndSitePush, static_cast<ClockAndSitePushInterface*>(&mount)},
        {capability::RefusalReason, static_cast<RefusalReasonInterface*>(&mount)},
        {capability::MountFeatures, static_cast<MountFeaturesInterface*>(&mount)},
        {capability::GuideMove, static_cast<GuideMoveInterface*>(&mount)},
        {capability::MountStatus, static_cast<MountStatusInterface*>(&mount)},
    };
    for (const auto& c : cases) {
        void* answer = nullptr;
        EXPECT_EQ(mount.lookupCapability(c.identifier, &answer), result::Ok);
        EXPECT_EQ(answer, c.expected) << c.identifier;
    }
}

TEST(ExtensionCapabilities, RefuseWhileNotLinkedWithNothingOnTheWire) {
    DriverRig rig;
    X2Mount& mount = *rig.mount;
    FakeTextSink verdict;
    SlewReadiness readiness;
    int degrees = 0;
    int treatment = 0;
    double azimuth = 0.0;
    double altitude = 0.0;
    EXPECT_EQ(mount.pushClockNow(), result::NotLinked);
    EXPECT_EQ(mount.pushSiteNow(), result::NotLinked);
    EXPECT_EQ(mount.searchMechanicalZero(), result::NotLinked);
    EXPECT_EQ(mount.confirmZeroPosition(), result::NotLinked);
    EXPECT_EQ(mount.storeAltitudeLimit(10), result::NotLinked);
    EXPECT_EQ(mount.reportAltitudeLimit(degrees), result::NotLinked);
    EXPECT_EQ(mount.reportMeridianTreatment(treatment, degrees), result::NotLinked);
    EXPECT_EQ(mount.reportParkPosition(azimuth, altitude), result::NotLinked);
    EXPECT_EQ(mount.reportSlewReadiness(readiness, verdict), result::NotLinked);
    EXPECT_EQ(mount.startGuideMove(jog::North), result::NotLinked);
    EXPECT_EQ(mount.reportTrackingRateCode(degrees), result::NotLinked);
    EXPECT_EQ(mount.reportMountSite(azimuth, altitude), result::NotLinked);
    EXPECT_TRUE(rig.serial->writes().empty());
    EXPECT_FALSE(mount.zeroPositionDone);
}

using ExtensionOperations = LinkedDriverTest;

TEST_F(ExtensionOperations, PushClockAndSiteSeparately) {
    testing::answerClockAndSitePush(*rig.serial);
    EXPECT_EQ(mount().pushClockNow(), result::Ok);
    EXPECT_EQ(writes(), (Writes{":SDS1#", ":SG+60#", ":SUT0730555200000#"}));
    forget();
    EXPECT_EQ(mount().pushSiteNow(), result::Ok);
    EXPECT_EQ(writes(), (Writes{":SLA+16380000#", ":SLO-25650000#", ":GLS#"}));
}

TEST_F(ExtensionOperations, PushPassesTheMountsRefusalUp) {
    testing::answerClockAndSitePush(*rig.serial);
    rig.serial->silence(":SG+60#");
    EXPECT_EQ(mount().pushClockNow(), result::ReplyTooShort);
    EXPECT_EQ(writes(), (Writes{":SDS1#", ":SG+60#"}));
    EXPECT_EQ(mount().lastRefusalCode(), result::ReplyTooShort);
    EXPECT_EQ(refusalText(mount()), "the mount did not reply in time");
}

TEST_F(ExtensionOperations, RefusedSlewIsExplainedWhileTheHostSees206) {
    const struct {
        const char* name;
        std::string status;
        const char* slewReply;
        int code;
        const char* reason;
    } cases[] = {
        {"site unset", testing::siteUnsetStatusReply(), "1", result::LocationNotSet,
         "the mount's site is not set"},
        {"below the limit", statusReply('1'), "0", result::SlewRejected,
         "the mount refused the slew: the target is below the altitude limit"},
        {"parked", statusReply(ParkedState), "0", result::SlewRejected,
         "the mount is parked: unpark first"},
    };
    for (const auto& c : cases) {
        rig.serial->answer(":GLS#", c.status);
        rig.serial->answer(":MS1#", c.slewReply);
        double ra = testing::TargetRa;
        double dec = testing::TargetDec;
        EXPECT_EQ(mount().startSlewTo(ra, dec), result::CommandFailed) << c.name;
        EXPECT_EQ(mount().lastRefusalCode(), c.code) << c.name;
        EXPECT_EQ(refusalText(mount()), c.reason) << c.name;
    }
}

TEST_F(ExtensionOperations, MountFeaturesSendTheDialogsCommands) {
    for (const char* command : {":MSH#", ":MH#", ":SAL+10#", ":SMT115#", ":SPA008100000#",
                                ":SPH03240000#", ":Sa+32400000#", ":Sz000000000#", ":MSS#"})
        rig.serial->answer(command, "1");
    const struct {
        const char* name;
        int (*action)(MountFeaturesInterface&);
        Writes expected;
    } cases[] = {
        {"zero search",
         [](MountFeaturesInterface& m) { return m.searchMechanicalZero(); },
         {":MSH#"}},
        {"go to zero", [](MountFeaturesInterface& m) { return m.gotoZeroPosition(); }, {":MH#"}},
        {"altitude limit",
         [](MountFeaturesInterface& m) { return m.storeAltitudeLimit(10); },
         {":SAL+10#"}},
        {"meridian flip at 15",
         [](MountFeaturesInterface& m) { return m.storeMeridianTreatment(1, 15); },
         {":SMT115#"}},
        {"park position",
         [](MountFeaturesInterface& m) { return m.storeParkPosition(1.5, 9.0); },
         {":SPA008100000#", ":SPH03240000#"}},
        {"flats",
         [](MountFeaturesInterface& m) { return m.gotoFlatsPosition(); },
         {":Sa+32400000#", ":Sz000000000#", ":MSS#", ":ST0#"}},
    };
    for (const auto& c : cases) {
        forget();
        EXPECT_EQ(c.action(mount()), result::Ok) << c.name;
        EXPECT_EQ(writes(), c.expected) << c.name;
    }
}

TEST_F(ExtensionOperations, VerdictNeedsTheZeroPositionConfirmed) {
    rig.serial->answer(":GUT#", TimeZoneReply);
    rig.serial->answer(":MSH#", "1");
    FakeTextSink verdict;
    SlewReadiness readiness;
    EXPECT_EQ(mount().reportSlewReadiness(readiness, verdict), result::Ok);
    EXPECT_EQ(verdict.text, "Do Not Slew");
    EXPECT_TRUE(readiness.siteValid);
    EXPECT_TRUE(readiness.utcOffsetRead);
    EXPECT_FALSE(readiness.zeroPositionConfirmed);
    EXPECT_EQ(writes(), (Writes{":GUT#"})) << "the link's status is a second old at most";

    EXPECT_EQ(mount().searchMechanicalZero(), result::Ok);
    EXPECT_EQ(mount().reportSlewReadiness(readiness, verdict), result::Ok);
    EXPECT_EQ(verdict.text, "Good to Slew");

    mount().closeLink();
    rig.link();
    answerHostCommands(*rig.serial);
    rig.serial->answer(":GUT#", TimeZoneReply);
    EXPECT_EQ(mount().reportSlewReadiness(readiness, verdict), result::Ok);
    EXPECT_EQ(verdict.text, "Do Not Slew") << "the confirmation lasts one link";
    EXPECT_EQ(mount().confirmZeroPosition(), result::Ok);
    EXPECT_EQ(mount().reportSlewReadiness(readiness, verdict), result::Ok);
    EXPECT_EQ(verdict.text, "Good to Slew");
}

TEST_F(ExtensionOperations, GuideMoveNeverAbortsASlewNorLeavesThePark) {
    const struct {
        char state;
        int code;
    } refusals[] = {{SlewingState, result::MountSlewing},
                    {'4', result::MountSlewing},
                    {ParkedState, result::MountParked}};
    for (const auto& r : refusals) {
        forget();
        rig.serial->answer(":GLS#", statusReply(r.state));
        EXPECT_EQ(mount().startGuideMove(jog::North), r.code) << r.state;
        EXPECT_EQ(writes(), (Writes{":GLS#"})) << r.state;
    }

    forget();
    rig.serial->answer(":GLS#", statusReply('1'));
    EXPECT_EQ(mount().startGuideMove(jog::West), result::Ok);
    EXPECT_EQ(mount().endGuideMove(), result::Ok);
    EXPECT_EQ(writes(), (Writes{":GLS#", ":GLS#", ":SR1#", ":mw#", ":qR#"}));
}

TEST_F(ExtensionOperations, MountStatusIsTheLastStatusReadAndSendsNothing) {
    int code = -1;
    double latitude = 0.0;
    double eastLongitude = 0.0;
    EXPECT_EQ(mount().reportMountSite(latitude, eastLongitude), result::Ok);
    EXPECT_DOUBLE_EQ(latitude, -54.0);
    EXPECT_DOUBLE_EQ(eastLongitude, 20.0);
    EXPECT_EQ(mount().reportTrackingRateCode(code), result::Ok);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(writes(), Writes{});

    testing::StatusFields fields;
    fields.trackingRateCode = '3';
    fields.gpsState = '1';
    fields.longitude = "+00000000";
    fields.latitude = "32400000";
    rig.serial->answer(":GLS#", statusReply(fields));
    ASSERT_EQ(mount().controller.getStatus(), result::Ok);
    forget();
    EXPECT_EQ(mount().reportTrackingRateCode(code), result::Ok);
    EXPECT_EQ(code, 3);
    EXPECT_EQ(mount().reportMountSite(latitude, eastLongitude), result::LocationNotSet);
    EXPECT_EQ(writes(), Writes{});
}

}  // namespace
}  // namespace tolvane
