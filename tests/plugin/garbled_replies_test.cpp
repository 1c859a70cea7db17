// A reply that does not read as one fails the host call and leaves the cache as
// the last good reply left it: garbage is never reported as the mount's state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tolvane/x2/result_codes.h"
#include "tests/plugin/linked_driver_fixture.h"

namespace tolvane {
namespace {

using testing::DriverRig;
using testing::statusReply;
using testing::TargetDec;
using testing::TargetRa;

class GarbledReplies : public testing::LinkedDriverTest {};

// The fixture's mount points at Dec +90, RA 12 h, beyond the pole.
TEST_F(GarbledReplies, AGarbledPositionFailsAndTheCachedPositionStands) {
    expireWatches();
    double ra = 0.0, dec = 0.0;
    ASSERT_EQ(mount().reportRaDec(ra, dec), result::Ok);
    for (const char* garbled : {
             "ABCDEFGHIJKLMNOPQRS0#",  // garbage of the right length
             "+9999999999999999900#",  // RA 185 h, Dec 277 degrees
             "+00000000-1234567800#",  // RA -2.29 h
             "+3240000106480000000#",  // Dec past the pole
             "+00000000064800000x0#",  // pier side not a digit
         }) {
        rig.serial->answer(":GEP#", garbled);
        expireWatches();
        double garbledRa = -1.0, garbledDec = -100.0;
        EXPECT_EQ(mount().reportRaDec(garbledRa, garbledDec), result::CommandFailed) << garbled;
        EXPECT_EQ(garbledRa, -1.0) << garbled;
        EXPECT_EQ(garbledDec, -100.0) << garbled;
        // Within 0.1 s of the failed read the cache answers: still the last good reply.
        EXPECT_EQ(mount().reportRaDec(garbledRa, garbledDec), result::Ok) << garbled;
        EXPECT_DOUBLE_EQ(garbledRa, 12.0) << garbled;
        EXPECT_DOUBLE_EQ(garbledDec, 90.0) << garbled;
        bool beyond = false;
        mount().queryBeyondPole(beyond);
        EXPECT_TRUE(beyond) << garbled;
    }
}

// Read as atoi reads them, these say "no site, GPS without data"; they are not a status.
TEST_F(GarbledReplies, AGarbledStatusFailsThePollAndKeepsTheSite) {
    double ra = TargetRa, dec = TargetDec;
    ASSERT_EQ(mount().startSlewTo(ra, dec), result::Ok);
    for (const char* garbled : {
             "+00000000324000001105x1#",  // time source not a digit
             "+0000000032400000x10511#",  // GPS state not a digit
             "+00000000-2400000110511#",  // a sign in the latitude
             "00000000+32400000110511#",  // the sign out of place
         }) {
        rig.serial->answer(":GLS#", garbled);
        expireWatches();
        bool complete = true;
        EXPECT_EQ(mount().querySlewDone(complete), result::CommandFailed) << garbled;
        EXPECT_FALSE(complete) << "still slewing, as the last good word said: " << garbled;
        EXPECT_TRUE(mount().querySynced()) << "the site of the last good status: " << garbled;
        bool trackingOn = true;
        double raRate = 0.0, decRate = 0.0;
        EXPECT_EQ(mount().reportTrackingRates(trackingOn, raRate, decRate), result::Ok);
        EXPECT_FALSE(trackingOn) << garbled;
    }
}

// A late or garbled reply during the link fails it: nothing of it is taken as the mount's.
TEST(GarbledLinkReplies, AGarbledSetupReplyFailsTheLink) {
    const struct {
        const char* command;
        const char* reply;
        int expected;
    } cases[] = {
        {":GMT#", "1x4#", result::ReplyGarbled},
        {":GMT#", "+14#", result::ReplyGarbled},
        {":GAL#", "+3x#", result::ReplyGarbled},
        {":GAL#", "+95#", result::ReplyGarbled},
        // Noise for a model code at either speed: no mount answered.
        {":MountInfo#", "\x01\x02\x03\x04", result::MountNotResponding},
    };
    for (const auto& c : cases) {
        DriverRig rig;
        rig.scriptHealthyMount();
        rig.serial->answer(c.command, c.reply);
        EXPECT_EQ(rig.mount->openLink(), c.expected) << c.command << " " << c.reply;
        EXPECT_FALSE(rig.mount->guard.linked());
        EXPECT_FALSE(rig.serial->isOpen());
    }
}

}  // namespace
}  // namespace tolvane
