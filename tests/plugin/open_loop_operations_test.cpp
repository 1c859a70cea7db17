/*
 * Drives open-loop moves against a scripted serial port and checks the commands sent, their order,
 * the result code and the log. The fixture tests start from a linked mount, and because the write
 * record and the log accumulate, a loop that compares a whole round's traffic clears them first.
 * The rate-name and pulse-guide tests need no link and build a bare DriverRig. They check what is
 * written through the caller's pointers instead.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tolvane/x2/capability_ids.h"
#include "tolvane/x2/extension_capabilities.h"
#include "tolvane/x2/result_codes.h"
#include "tests/plugin/linked_driver_fixture.h"

namespace tolvane {
namespace {

using testing::DriverRig;
using testing::statusReply;
using testing::Writes;

class OpenLoop : public testing::LinkedDriverTest {
protected:
    // The speed command carries the rate index plus one: index 6 goes out as :SR7#, index 0 as
    // :SR1#.
    int start(std::int32_t direction, int rateIndex) {
        return mount().startOpenLoopMove(direction, rateIndex);
    }
};

TEST_F(OpenLoop, AMoveWhileSlewingStopsTheSlewSetsTheSpeedAndMoves) {
    rig.serial->answer(":GLS#", statusReply('2'));
    EXPECT_EQ(start(move_direction::East, 6), result::Ok);
    EXPECT_EQ(writes(), (Writes{":GLS#", ":Q#", ":SR7#", ":me#"}));
    const std::vector<std::string> calls = rig.serial->sequence();
    // Looking at the tail of the call sequence catches a read: it would follow "postwrite" and
    // push the write out of these three places.
    EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
              (std::vector<std::string>{"prewrite", "write :me#", "postwrite"}))
        << "the move command reads no reply";
    EXPECT_EQ(mount().openLoopRateSelected(), 6);
}

// A slew that did not stop goes on: the move fails as the mount slewing, and
// nothing joins the slew.
TEST_F(OpenLoop, AMoveOnASlewThatWillNotStopFails) {
    rig.serial->answer(":GLS#", statusReply('2'));
    for (const char* stopReply : {"0", ""}) {
        rig.serial->answer(":Q#", stopReply);
        forget();
        rig.logger->clear();
        EXPECT_EQ(start(move_direction::East, 6), result::CommandFailed) << stopReply;
        EXPECT_EQ(writes(), (Writes{":GLS#", ":Q#"})) << stopReply;
        // The host call returns only the general CommandFailed; the specific cause is kept apart,
        // in refusalReason.
        EXPECT_EQ(mount().refusalReason.lastRefusalCode(), result::MountSlewing) << stopReply;
        EXPECT_EQ(logLines(), std::vector<std::string>{"startOpenLoopMove ERROR"});
    }
}

TEST_F(OpenLoop, TheStopFollowsTheAxisOfTheLastMove) {
    const struct {
        std::int32_t direction;
        const char* move;
        const char* stop;
    } cases[] = {{move_direction::North, ":mn#", ":qD#"},
                 {move_direction::South, ":ms#", ":qD#"},
                 {move_direction::East, ":me#", ":qR#"},
                 {move_direction::West, ":mw#", ":qR#"}};
    for (const auto& c : cases) {
        forget();
        EXPECT_EQ(start(c.direction, 0), result::Ok);
        // The stop call takes no direction, so the driver has to remember the axis from the start:
        // north and south share :qD#, east and west share :qR#.
        EXPECT_EQ(mount().endOpenLoopMove(), result::Ok);
        EXPECT_EQ(writes(), (Writes{":GLS#", ":SR1#", c.move, c.stop}));
    }
    EXPECT_TRUE(logLines().empty());
}

TEST_F(OpenLoop, AFailedStartLogsAndStillSelectsItsRate) {
    rig.serial->silence(":GLS#");
    EXPECT_EQ(start(move_direction::North, 4), result::CommandFailed);
    // The rate reads back as 4 although the unanswered status query ended the start before any
    // move.
    EXPECT_EQ(mount().openLoopRateSelected(), 4);
    EXPECT_EQ(logLines(), std::vector<std::string>{"startOpenLoopMove ERROR"});
}

TEST_F(OpenLoop, ARateIndexWithoutASpeedIsRefusedBeforeTheWire) {
    for (const int rateIndex : {9, 10, -2}) {  // would print :SR10#, :SR11#, :SR-1#
        EXPECT_EQ(start(move_direction::North, rateIndex), result::CommandFailed) << rateIndex;
        EXPECT_TRUE(writes().empty()) << rateIndex;
    }
    // The log is not cleared between rounds, so it holds one line for each of the three indexes.
    EXPECT_EQ(logLines(), std::vector<std::string>(3, "startOpenLoopMove ERROR"));
}

TEST_F(OpenLoop, AFailedStopLogs) {
    ASSERT_EQ(start(move_direction::West, 2), result::Ok);
    rig.serial->silence(":qR#");
    EXPECT_EQ(mount().endOpenLoopMove(), result::CommandFailed);
    EXPECT_EQ(logLines(), std::vector<std::string>{"endOpenLoopMove ERROR"});
}

constexpr int NameBufferSize = 12;
constexpr char Untouched = '~';

struct NameBuffer {
    NameBuffer() { std::memset(bytes, Untouched, sizeof bytes); }
    // Takes all 12 bytes, nuls included, so a comparison also sees what lies behind the
    // terminator.
    std::string text() const { return std::string(bytes, NameBufferSize); }
    char bytes[NameBufferSize];
};

// Builds the whole expected buffer: the text cut or nul-filled to size, then '~' for the bytes the
// driver must not touch. "128x" with size 5 gives "128x", one nul and seven '~'. Size must not be
// negative, since the cast would turn it into a huge length.
std::string padded(const std::string& written, int size) {
    std::string expected = written;
    expected.resize(static_cast<std::size_t>(size), '\0');
    expected.resize(NameBufferSize, Untouched);
    return expected;
}

TEST(OpenLoopRateNames, TheSevenSpeedsByIndexFillTheBufferWithNuls) {
    const char* names[] = {"1x", "2x", "8x", "16x", "64x", "128x", "256x"};
    DriverRig rig;
    for (int index = 0; index < 7; ++index) {
        NameBuffer buffer;
        int size = NameBufferSize;
        EXPECT_EQ(rig.mount->rateNameFromIndexOpenLoopMove(index, buffer.bytes, size), result::Ok);
        EXPECT_EQ(buffer.text(), padded(names[index], NameBufferSize)) << index;
    }
    EXPECT_TRUE(rig.logger->lines().empty());
}

// A buffer too small for the name still ends terminated.
TEST(OpenLoopRateNames, TheNameNeverLeavesTheBufferUnterminated) {
    // One byte is kept for the nul, so "128x" in 4 bytes becomes "128", and size 1 holds the nul
    // alone. Sizes 0 and -4 leave the buffer untouched, and the call still returns Ok.
    const struct {
        int index, size;
        std::string expected;
    } cases[] = {
        {5, 5, padded("128x", 5)}, {5, 4, padded("128", 4)}, {5, 3, padded("12", 3)},
        {0, 1, padded("", 1)},     {6, 0, padded("", 0)},    {6, -4, padded("", 0)},
    };
    DriverRig rig;
    for (const auto& c : cases) {
        NameBuffer buffer;
        int index = c.index, size = c.size;
        EXPECT_EQ(rig.mount->rateNameFromIndexOpenLoopMove(index, buffer.bytes, size), result::Ok);
        EXPECT_EQ(buffer.text(), c.expected) << "size " << c.size;
    }
    int index = 3, size = 8;
    EXPECT_EQ(rig.mount->rateNameFromIndexOpenLoopMove(index, nullptr, size), result::Ok);
}

TEST(OpenLoopRateNames, AnUnknownIndexLogsAndFails) {
    DriverRig rig;
    for (int index : {7, -1, 1000}) {
        NameBuffer buffer;
        int size = NameBufferSize;
        EXPECT_EQ(rig.mount->rateNameFromIndexOpenLoopMove(index, buffer.bytes, size),
                  result::CommandFailed);
        // A failed lookup writes nothing, not even a terminator, so all 12 bytes are still '~'.
        EXPECT_EQ(buffer.text(), padded("", 0)) << index;
    }
    EXPECT_EQ(rig.logger->lines(),
              std::vector<std::string>(3, "rateNameFromIndexOpenLoopMove ERROR"));
}

TEST(PulseGuide, HandsOutTheManualMoveInterface) {
    DriverRig rig;
    std::int32_t code = 5;
    void* answer = nullptr;
    EXPECT_EQ(rig.mount->pulseGuideOpenLoop(code, &answer), result::Ok);
    EXPECT_EQ(code, 0);
    // The cast matters because a void pointer carries no type: a base class part can lie at
    // another address than the whole object, and the host needs the interface's own.
    EXPECT_EQ(answer, static_cast<OpenLoopMoveInterface*>(rig.mount.get()));
    // Handing out the interface takes no lock.
    EXPECT_EQ(rig.mutex->locks, 0);
    EXPECT_EQ(rig.mount->pulseGuideOpenLoop(code, nullptr), result::Ok);
}

}  // namespace
}  // namespace tolvane
