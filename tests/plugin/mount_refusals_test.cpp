// A command the mount refuses ends the host call there: nothing after it goes
// out, and the host hears CommandFailed with the operation's log line.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tolvane/x2/result_codes.h"
#include "tests/plugin/linked_driver_fixture.h"

namespace tolvane {
namespace {

using testing::statusReply;
using testing::TargetDec;
using testing::TargetRa;
using testing::Writes;

class MountRefusals : public testing::LinkedDriverTest {};

struct RefusalCase {
    const char* name;
    std::function<int(X2Mount&)> call;
    const char* refused;  // the command the mount answers "0"
    Writes writes;        // everything that went out, ending with the refused command
    const char* logLine;  // null: the operation logs nothing
};

int syncTarget(X2Mount& m) {
    double ra = TargetRa, dec = TargetDec;
    return m.syncPosition(ra, dec);
}
int slewTarget(X2Mount& m) {
    double ra = TargetRa, dec = TargetDec;
    return m.startSlewTo(ra, dec);
}
int trackingRates(X2Mount& m, bool on, double raRate) {
    bool ignore = false;
    double decRate = 0.0;
    return m.applyTrackingRates(on, ignore, raRate, decRate);
}
int jogEast(X2Mount& m) {
    std::int32_t east = 2;
    int rate = 2;
    return m.startOpenLoopMove(east, rate);
}

TEST_F(MountRefusals, ARefusedCommandEndsTheHostCallThere) {
    const RefusalCase cases[] = {
        {"sync, RA target refused", syncTarget, ":SRA064800000#", {":SRA064800000#"}, nullptr},
        {"sync, Dec target refused",
         syncTarget,
         ":Sd-16380000#",
         {":SRA064800000#", ":Sd-16380000#"},
         nullptr},
        {"sync refused", syncTarget, ":CM#", {":SRA064800000#", ":Sd-16380000#", ":CM#"}, nullptr},
        {"goto, RA target refused",
         slewTarget,
         ":SRA064800000#",
         {":GLS#", ":SRA064800000#"},
         "startSlewTo ERROR"},
        {"goto, Dec target refused",
         slewTarget,
         ":Sd-16380000#",
         {":GLS#", ":SRA064800000#", ":Sd-16380000#"},
         "startSlewTo ERROR"},
        {"abort, tracking off refused",
         [](X2Mount& m) { return m.abortMotion(); },
         ":ST0#",
         {":Q#", ":ST0#"},
         nullptr},
        {"halt tracking", [](X2Mount& m) { return m.haltTracking(); }, ":ST0#", {":ST0#"}, nullptr},
        {"tracking off",
         [](X2Mount& m) { return trackingRates(m, false, 0.0); },
         ":ST0#",
         {":ST0#"},
         nullptr},
        {"lunar rate refused",
         [](X2Mount& m) { return trackingRates(m, true, 0.5490149); },
         ":RT1#",
         {":RT1#"},
         nullptr},
        {"custom ratio refused",
         [](X2Mount& m) { return trackingRates(m, true, 1.0); },
         ":RR09335#",
         {":RR09335#"},
         nullptr},
        {"sidereal rate refused",
         [](X2Mount& m) { return m.resumeSiderealTracking(); },
         ":RT0#",
         {":GLS#", ":RT0#"},
         nullptr},
        {"jog speed refused", jogEast, ":SR3#", {":GLS#", ":SR3#"}, "startOpenLoopMove ERROR"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        answerHostCommands(*rig.serial);
        rig.serial->answer(c.refused, "0");
        rig.logger->clear();
        forget();
        EXPECT_EQ(c.call(mount()), result::CommandFailed);
        EXPECT_EQ(writes(), c.writes);
        EXPECT_EQ(logLines(),
                  c.logLine ? std::vector<std::string>{c.logLine} : std::vector<std::string>{});
    }
}

// Any character but "1" is no acceptance: a line glitch is not a sync.
TEST_F(MountRefusals, OnlyAOneAcceptsASync) {
    for (const char* reply : {"0", "#", "2", "x"}) {
        rig.serial->answer(":CM#", reply);
        EXPECT_EQ(syncTarget(mount()), result::CommandFailed) << reply;
    }
    rig.serial->answer(":CM#", "1");
    EXPECT_EQ(syncTarget(mount()), result::Ok);
}

TEST_F(MountRefusals, ARefusedAxisStopIsReported) {
    ASSERT_EQ(jogEast(mount()), result::Ok);
    rig.serial->answer(":qR#", "0");
    forget();
    EXPECT_EQ(mount().endOpenLoopMove(), result::CommandFailed);
    EXPECT_EQ(writes(), Writes{":qR#"});
    EXPECT_EQ(logLines(), std::vector<std::string>{"endOpenLoopMove ERROR"});
}

// A move can always be stopped: a direction the mount has no move for is refused
// before anything goes out, and neither it nor a failed start replaces the running move.
TEST_F(MountRefusals, TheRunningMoveStaysTheOneThatStops) {
    ASSERT_EQ(jogEast(mount()), result::Ok);
    for (std::int32_t direction : {4, -1, 99}) {
        int rate = 1;
        forget();
        EXPECT_EQ(mount().startOpenLoopMove(direction, rate), result::CommandFailed) << direction;
        EXPECT_TRUE(writes().empty()) << direction;
    }
    rig.serial->silence(":GLS#");
    std::int32_t north = 0;
    int rate = 1;
    EXPECT_EQ(mount().startOpenLoopMove(north, rate), result::CommandFailed);
    rig.serial->answer(":GLS#", statusReply('1'));
    rig.serial->answer(":SR2#", "0");
    EXPECT_EQ(mount().startOpenLoopMove(north, rate), result::CommandFailed);

    forget();
    EXPECT_EQ(mount().endOpenLoopMove(), result::Ok);
    EXPECT_EQ(writes(), Writes{":qR#"}) << "the east move is the one that stops";
}

// The speed command's failure ends the start before the move command.
TEST_F(MountRefusals, NoMoveAtAnUnsetSpeed) {
    const struct {
        const char* name;
        testing::ScriptedReply speed;
    } cases[] = {{"no answer", {""}}, {"serial error", {"", 42}}, {"refused", {"0"}}};
    for (const auto& c : cases) {
        rig.serial->answer(":SR3#", c.speed);
        forget();
        EXPECT_EQ(jogEast(mount()), result::CommandFailed) << c.name;
        EXPECT_EQ(writes(), (Writes{":GLS#", ":SR3#"})) << c.name;
    }
}

}  // namespace
}  // namespace tolvane
