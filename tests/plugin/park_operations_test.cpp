#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tolvane/x2/result_codes.h"
#include "tests/plugin/linked_driver_fixture.h"

namespace tolvane {
namespace {

using testing::statusReply;
using testing::Writes;

class Parking : public testing::LinkedDriverTest {
protected:
    // Every status reply from now on reads as the mount in this state.
    void mountReports(char systemState, char rateCode = '0') {
        rig.serial->answer(":GLS#", statusReply(systemState, rateCode));
    }
    bool parkDone(int expectedCode = result::Ok) {
        bool complete = true;
        EXPECT_EQ(mount().queryParkDone(complete), expectedCode);
        return complete;
    }
    bool unparkDone(int expectedCode = result::Ok) {
        bool complete = false;
        EXPECT_EQ(mount().queryUnparkDone(complete), expectedCode);
        return complete;
    }
};

struct ParkVerdict {
    char systemState;
    bool parked, parkDone, unparkDone;
};

TEST_F(Parking, TheMountsStateDecidesParkedAndUnparked) {
    const ParkVerdict cases[] = {
        {'6', true, true, false},   // parked
        {'1', false, false, true},  // tracking
        {'5', false, false, true},  // tracking with PEC
        {'7', false, false, true},  // stopped at zero
        {'0', false, false, true},  // stopped
    };
    for (const auto& c : cases) {
        mountReports(c.systemState);
        expireWatches();
        EXPECT_EQ(mount().queryParked(), c.parked) << c.systemState;
        expireWatches();
        EXPECT_EQ(parkDone(), c.parkDone) << c.systemState;
        expireWatches();
        EXPECT_EQ(unparkDone(), c.unparkDone) << c.systemState;
    }
}

TEST_F(Parking, WithinTheRefreshWindowsTheCachedStateAnswers) {
    mountReports('6');
    expireWatches();
    EXPECT_TRUE(mount().queryParked());
    forget();
    rig.counter.advanceSeconds(0.5);
    EXPECT_TRUE(mount().queryParked());
    EXPECT_TRUE(parkDone());
    EXPECT_FALSE(unparkDone());
    EXPECT_TRUE(writes().empty());
}

// The parked flag comes from a refresh under 2 s old; the tracking test's own
// refresh, due after 1 s, sees what the mount does now.
TEST_F(Parking, TheTrackingTestsRefreshSeesANewerState) {
    const struct {
        char newerState;
        bool parked, unparkDone;
    } cases[] = {
        {'1', false, true},  // tracks now: not parked
        {'5', false, true},
        {'0', true, false},  // any other state still counts as parked
        {'2', true, false},
    };
    for (const auto& c : cases) {
        for (const bool askParked : {true, false}) {
            mountReports('6');
            expireWatches();
            ASSERT_TRUE(parkDone());  // parkWatch refresh: parked
            forget();
            mountReports(c.newerState);
            rig.counter.advanceSeconds(1.5);  // parkWatch 1.5 s, trackingWatch expired
            if (askParked) EXPECT_EQ(mount().queryParked(), c.parked) << c.newerState;
            else EXPECT_EQ(unparkDone(), c.unparkDone) << c.newerState;
            EXPECT_EQ(writes(), Writes{":GLS#"}) << c.newerState;
        }
    }
}

TEST_F(Parking, AFailedRefreshGivesEachQueryItsOwnAnswer) {
    rig.serial->silence(":GLS#");
    expireWatches();
    EXPECT_FALSE(mount().queryParked());
    expireWatches();
    EXPECT_FALSE(parkDone(result::CommandFailed));
    expireWatches();
    EXPECT_TRUE(unparkDone(result::CommandFailed));
}

// A park needs the mount's "1"; an unpark takes any one character, and the
// status, read by queryUnparkDone, tells whether it unparked.
TEST_F(Parking, ParkNeedsTheMountsYesUnparkAnyAnswer) {
    const struct {
        const char* command;
        const char* reply;
        int (X2Mount::*begin)();
        int expected;
    } cases[] = {
        {":MP1#", "1", &X2Mount::beginPark, result::Ok},
        {":MP1#", "0", &X2Mount::beginPark, result::CommandFailed},
        {":MP1#", "", &X2Mount::beginPark, result::CommandFailed},
        {":MP0#", "0", &X2Mount::beginUnpark, result::Ok},
        {":MP0#", "#", &X2Mount::beginUnpark, result::Ok},
        {":MP0#", "1", &X2Mount::beginUnpark, result::Ok},
        {":MP0#", "", &X2Mount::beginUnpark, result::CommandFailed},
    };
    for (const auto& c : cases) {
        forget();
        rig.serial->answer(c.command, c.reply);
        EXPECT_EQ((mount().*c.begin)(), c.expected) << c.command << " '" << c.reply << "'";
        EXPECT_EQ(writes(), Writes{c.command});
    }
    EXPECT_TRUE(logLines().empty());
}

}  // namespace
}  // namespace tolvane
