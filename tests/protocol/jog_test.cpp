/*
 * Checks how a jog is started and stopped on a line that is already open, without going through
 * connect(). startJog() reads the status, stops a slew if one is running, sets the speed and then
 * writes the move, and a failure at any step before the move ends the start. The direction of the
 * last move written stays in the state, and stopJog() depends on it to choose the axis to stop.
 */
#include <string>
#include <vector>

#include "tolvane/x2/extension_capabilities.h"
#include "tolvane/x2/result_codes.h"
#include "tests/protocol/controller_on_scripted_line.h"
#include "tests/support/preset_state.h"

namespace tolvane {
namespace {

using testing::ScriptedReply;

constexpr const char* Tracking = "+0720000012960000210511#";  // system state 1
constexpr const char* Slewing = "+0720000012960000220511#";   // system state 2

Lines joined(std::initializer_list<Lines> parts) {
    Lines lines;
    for (const Lines& part : parts) lines.insert(lines.end(), part.begin(), part.end());
    return lines;
}

class JogCommands : public ControllerOnScriptedLine {
protected:
    // With tracking as the default status a start sends no :Q#. The move commands have no answer
    // here because startJog() does not wait for one.
    JogCommands() {
        serial.answer(":GLS#", Tracking);
        answerOne(
            {":Q#", ":SR1#", ":SR2#", ":SR3#", ":SR4#", ":SR5#", ":SR6#", ":SR7#", ":qD#", ":qR#"});
    }
};

TEST_F(JogCommands, SetsTheSpeedThenWritesTheMoveWithoutReadingAReply) {
    // Speeds count from 0 in the call but from 1 on the line: rateIndex 3 sends :SR4# and 6 sends
    // :SR7#.
    const struct {
        int direction;
        int rateIndex;
        const char* speed;
        const char* move;
    } cases[] = {
        {move_direction::North, 0, ":SR1#", ":mn#"},
        {move_direction::South, 3, ":SR4#", ":ms#"},
        {move_direction::East, 1, ":SR2#", ":me#"},
        {move_direction::West, 6, ":SR7#", ":mw#"},
    };
    for (const auto& c : cases) {
        serial.clearRecord();
        EXPECT_EQ(controller.startJog(c.direction, c.rateIndex), result::Ok) << c.move;
        EXPECT_EQ(serial.sequence(),
                  joined({exchangeOf(":GLS#", 24), exchangeOf(c.speed, 1), writtenOnlyOf(c.move)}))
            << c.move;
        EXPECT_EQ(controller.state().jogDirection, c.direction);
    }
}

TEST_F(JogCommands, StopsASlewFirst) {
    serial.answer(":GLS#", Slewing);
    EXPECT_EQ(controller.startJog(move_direction::East, 6), result::Ok);
    EXPECT_EQ(serial.sequence(), joined({exchangeOf(":GLS#", 24), exchangeOf(":Q#", 1),
                                         exchangeOf(":SR7#", 1), writtenOnlyOf(":me#")}));
}

// The direction stopJog stops is that of the move that went out last.
TEST_F(JogCommands, AFailedStatusEndsTheStartAndKeepsTheRunningMovesDirection) {
    // North is still running when the new start fails at its status query. Were West stored now,
    // stopJog() would send :qR# and the north move would go on.
    ASSERT_EQ(controller.startJog(move_direction::North, 2), result::Ok);
    serial.silence(":GLS#");
    serial.clearRecord();
    EXPECT_EQ(controller.startJog(move_direction::West, 2), result::ReplyTooShort);
    EXPECT_EQ(serial.writes(), std::vector<std::string>{":GLS#"});
    EXPECT_EQ(controller.state().jogDirection, move_direction::North);
}

TEST_F(JogCommands, TheMoveGoesOutOnlyAtTheSpeedAskedFor) {
    using Writes = std::vector<std::string>;
    const Writes all = {":GLS#", ":Q#", ":SR5#", ":ms#"};
    const Writes noMove = {":GLS#", ":Q#", ":SR5#"};
    // A slew that did not stop goes on: the jog fails and nothing joins it.
    const Writes slewGoesOn = {":GLS#", ":Q#"};
    // The first three cases all give MountSlewing, so the write error 42 of a stop is not passed
    // on, whereas the same 42 from the speed command is. A refused or short speed answer also
    // holds the move back, since it would run at some other speed.
    const struct {
        const char* name;
        ScriptedReply stop;
        ScriptedReply speed;
        ScriptedReply move;
        int expected;
        Writes writes;
    } cases[] = {
        {"unanswered stop", {""}, {"1"}, {""}, result::MountSlewing, slewGoesOn},
        {"refused stop", {"0"}, {"1"}, {""}, result::MountSlewing, slewGoesOn},
        {"stop write error", {"", 42}, {"1"}, {""}, result::MountSlewing, slewGoesOn},
        {"failed speed ends the start", {"1"}, {"", 42}, {""}, 42, noMove},
        {"refused speed ends the start", {"1"}, {"0"}, {""}, result::Refused, noMove},
        {"speed answered short", {"1"}, {""}, {""}, result::ReplyTooShort, noMove},
        {"failed move write", {"1"}, {"1"}, {"", 44}, 44, all},
        {"the move's answer is never read", {"1"}, {"1"}, {"1"}, result::Ok, all},
    };
    serial.answer(":GLS#", Slewing);
    for (const auto& c : cases) {
        serial.answer(":Q#", c.stop);
        serial.answer(":SR5#", c.speed);
        serial.answer(":ms#", c.move);
        // East stands for an earlier move on the other axis. The direction turns to South once the
        // move is written, even when that write returns 44, so a later stop goes to the axis that
        // may be moving.
        tolvane::testing::presetState(controller).jogDirection = move_direction::East;
        serial.clearRecord();
        EXPECT_EQ(controller.startJog(move_direction::South, 4), c.expected) << c.name;
        EXPECT_EQ(serial.writes(), c.writes) << c.name;
        EXPECT_EQ(controller.state().jogDirection, c.writes == all ? move_direction::South : move_direction::East)
            << c.name;
    }
}

TEST_F(JogCommands, ADirectionWithoutAMoveIsRefusedBeforeAnything) {
    ASSERT_EQ(controller.startJog(move_direction::East, 2), result::Ok);
    // Values on both sides of the four directions. The check comes before the status query, and
    // the stored East survives it.
    for (int direction : {-1, 4, 7}) {
        serial.clearRecord();
        EXPECT_EQ(controller.startJog(direction, 2), result::Refused) << direction;
        EXPECT_TRUE(serial.calls().empty()) << direction;
        EXPECT_EQ(controller.state().jogDirection, move_direction::East) << direction;
    }
    EXPECT_EQ(controller.stopJog(), result::Ok);
    EXPECT_EQ(serial.writes(), std::vector<std::string>{":qR#"}) << "the east move still stops";
}

TEST_F(JogCommands, RefusesASpeedTheMountHasNot) {
    // Valid indexes are 0 to 6. They too are checked before any traffic, so not even :GLS# is
    // sent.
    for (int rateIndex : {7, 9, -1, -2}) {
        EXPECT_EQ(controller.startJog(move_direction::North, rateIndex), result::Refused) << rateIndex;
    }
    EXPECT_TRUE(serial.calls().empty());
    EXPECT_EQ(controller.state().jogDirection, jog::None);
}

TEST_F(JogCommands, StopsTheAxisOfTheLastDirection) {
    const struct {
        int direction;
        const char* stop;
    } cases[] = {
        {move_direction::North, ":qD#"},
        {move_direction::South, ":qD#"},
        {move_direction::East, ":qR#"},
        {move_direction::West, ":qR#"},
    };
    // Stopping does not clear the stored direction, which is why the second stopJog() sends the
    // same command again.
    for (const auto& c : cases) {
        ASSERT_EQ(controller.startJog(c.direction, 0), result::Ok);
        serial.clearRecord();
        EXPECT_EQ(controller.stopJog(), result::Ok);
        EXPECT_EQ(controller.stopJog(), result::Ok);
        EXPECT_EQ(serial.sequence(), oneCharacterExchangesOf({c.stop, c.stop}))
            << "a second stop repeats the first";
    }
    // West was started last, so :qR# is the stop that now goes unanswered.
    serial.silence(":qR#");
    EXPECT_EQ(controller.stopJog(), result::ReplyTooShort);
}

TEST_F(JogCommands, StopWithoutAKnownDirectionSendsNothing) {
    EXPECT_EQ(controller.stopJog(), result::Ok);
    // A refused start stores no direction, so there is still no axis to stop and stopJog() reports
    // Ok without traffic.
    ASSERT_EQ(controller.startJog(5, 0), result::Refused);
    serial.clearRecord();
    EXPECT_EQ(controller.stopJog(), result::Ok);
    EXPECT_TRUE(serial.calls().empty());
}

}  // namespace
}  // namespace tolvane
