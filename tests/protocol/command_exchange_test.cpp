/*
 * Pins down one command exchange with the mount at the level of serial calls, along with
 * disconnect and the stopwatch. sendCommand clears the line, writes, pushes the bytes out and
 * reads a fixed number of characters; sendQuery also insists on the closing hash, and
 * sendWriteOnly stops before the read. Serial errors come back with their own codes, and a failed
 * exchange leaves the caller's buffer alone. The scripted peer records its calls, so the tests can
 * check their order as well as the result.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "protocol/mount_controller.h"
#include "tolvane/x2/result_codes.h"
#include "tests/support/manual_counter.h"
#include "tests/support/scripted_serial_peer.h"
#include "tests/support/preset_state.h"

namespace tolvane {
namespace {

using testing::ManualCounter;
using testing::ScriptedReply;
using testing::ScriptedSerialPeer;

class CommandExchange : public ::testing::Test {
protected:
    CommandExchange() : controller(counter) {
        controller.setSerial(&serial);
        int baud = 115200;
        int parity = 0;
        serial.open("COM1", baud, parity, "-DTR_CONTROL 1");
        serial.clearRecord();
    }

    // Runs one exchange with a reply buffer pre-filled with a marker.
    int exchange(const char* command, int replyLength) {
        // The marker shows whether a failed exchange wrote to the buffer; the null at the end
        // keeps string comparisons inside it.
        std::memset(reply, 'x', sizeof reply);
        reply[sizeof reply - 1] = '\0';
        return controller.sendCommand(command, reply, replyLength);
    }
    bool replyUntouched() const { return reply[0] == 'x' && reply[254] == 'x'; }

    // Declared ahead of the controller, which is given both; members are destroyed in reverse
    // order, so counter and serial outlive it.
    ManualCounter counter;
    ScriptedSerialPeer serial;
    MountController controller;
    char reply[ReplyBufferSize];
};

// The length counts the hash: 13 characters on the wire hand over 12. sendCommand drops a closing
// hash but does not ask for one, so 0120 passes whole, and a lone # becomes an empty string.
TEST_F(CommandExchange, HandsOverCompleteRepliesWithoutTheClosingHash) {
    const struct {
        const char* command;
        const char* wire;
        int length;
        const char* handedOver;
    } cases[] = {
        {":FW1#", "210105210105#", 13, "210105210105"},
        {":MountInfo#", "0120", 4, "0120"},
        {":MS1#", "1", 1, "1"},
        {":ST0#", "#", 1, ""},
    };
    for (const auto& c : cases) {
        serial.answer(c.command, c.wire);
        ASSERT_EQ(exchange(c.command, c.length), result::Ok) << c.command;
        EXPECT_STREQ(reply, c.handedOver) << c.command;
    }
}

TEST_F(CommandExchange, MakesTheCallsOfOneExchangeInOrder) {
    serial.answer(":GLS#", "+0720000012960000210511#");
    ASSERT_EQ(exchange(":GLS#", 24), result::Ok);
    EXPECT_EQ(serial.sequence(),
              (std::vector<std::string>{"prewrite", "write :GLS#", "postwrite", "read 24"}));
    const auto calls = serial.calls();
    EXPECT_EQ(calls[1].number, 5) << "count written excludes the terminator";
    EXPECT_EQ(calls[3].timeoutMs, 1000);
}

TEST_F(CommandExchange, ShortReplyLeavesTheReplyBufferAlone) {
    serial.answer(":GLS#", "+07");
    EXPECT_EQ(exchange(":GLS#", 24), result::ReplyTooShort);
    EXPECT_TRUE(replyUntouched());
}

TEST_F(CommandExchange, SilenceIsAShortReply) {
    serial.silence(":GEP#");
    EXPECT_EQ(exchange(":GEP#", 21), result::ReplyTooShort);
    EXPECT_TRUE(replyUntouched());
}

// The port's own code, 4711, comes back unchanged. The push after the write still happens, but the
// read is left out, so no time-out is spent waiting.
TEST_F(CommandExchange, WriteErrorStillPushesAndReadsNothing) {
    serial.answer(":GEP#", ScriptedReply{"", 4711, 0});
    EXPECT_EQ(exchange(":GEP#", 21), 4711);
    EXPECT_EQ(serial.sequence(),
              (std::vector<std::string>{"prewrite", "write :GEP#", "postwrite"}));
    EXPECT_TRUE(replyUntouched());
}

// 19 of 21 characters came, which by itself would be ReplyTooShort; the read error takes
// precedence.
TEST_F(CommandExchange, ReadErrorIsPassedUpEvenWhenBytesArrived) {
    serial.answer(":GEP#", ScriptedReply{"+324000000648000001", 0, 5150});
    EXPECT_EQ(exchange(":GEP#", 21), 5150);
    EXPECT_TRUE(replyUntouched());
}

// The second 1 is left on the line. Were it not dropped, the next read of 4 would get 1114 and not
// 114#.
TEST_F(CommandExchange, ExtraBytesDoNotDisturbTheNextExchange) {
    serial.answer(":ST0#", "11");
    serial.answer(":GMT#", "114#");
    ASSERT_EQ(exchange(":ST0#", 1), result::Ok);
    EXPECT_STREQ(reply, "1");
    ASSERT_EQ(exchange(":GMT#", 4), result::Ok);
    EXPECT_STREQ(reply, "114");
}

TEST_F(CommandExchange, StaleLineNoiseIsDroppedBeforeTheCommand) {
    serial.injectStale("garbage#");
    serial.answer(":GAL#", "+30#");
    ASSERT_EQ(exchange(":GAL#", 4), result::Ok);
    EXPECT_STREQ(reply, "+30");
}

// The length is judged before the hash: 11 is too short, while 1145 and 11#4 have 4 characters but
// no hash in fourth place.
TEST_F(CommandExchange, QueryRepliesMustEndWithTheirHash) {
    const struct {
        const char* wire;
        int result;
        const char* handedOver;
    } cases[] = {
        {"114#", result::Ok, "114"},
        {"1145", result::ReplyGarbled, nullptr},
        {"11#4", result::ReplyGarbled, nullptr},
        {"11", result::ReplyTooShort, nullptr},
    };
    for (const auto& c : cases) {
        serial.answer(":GMT#", c.wire);
        std::memset(reply, 'x', sizeof reply);
        reply[sizeof reply - 1] = '\0';
        EXPECT_EQ(controller.sendQuery(":GMT#", reply, 4), c.result) << c.wire;
        if (c.handedOver != nullptr) EXPECT_STREQ(reply, c.handedOver);
        else EXPECT_TRUE(replyUntouched()) << c.wire;
    }
}

// A status reply that arrives after its time-out lands in the next read.
TEST_F(CommandExchange, ALateStatusReplyIsNotTakenForAPosition) {
    serial.answer(":GEP#", "+0720000012960000210511#");
    double ra = -1.0;
    double dec = -1.0;
    // The status has 24 characters and the read takes 21, ending in 5 where the hash should be.
    // Without that check its digits would pass for a position and enter the cache.
    EXPECT_EQ(controller.getRaDec(ra, dec, true), result::ReplyGarbled);
    EXPECT_EQ(ra, -1.0);
    EXPECT_EQ(dec, -1.0);
    EXPECT_EQ(controller.state().cachedRa, 0.0f);
    EXPECT_FALSE(controller.state().positionCached);
}

TEST_F(CommandExchange, WrittenOnlyReadsNoReply) {
    serial.answer(":me#", "1");
    EXPECT_EQ(controller.sendWriteOnly(":me#"), result::Ok);
    EXPECT_EQ(serial.sequence(), (std::vector<std::string>{"prewrite", "write :me#", "postwrite"}));
}

TEST_F(CommandExchange, WrittenOnlyReportsTheWriteError) {
    serial.answer(":mn#", ScriptedReply{"", 77, 0});
    EXPECT_EQ(controller.sendWriteOnly(":mn#"), 77);
}

TEST(Disconnect, ClosesAnOpenPortWithItsThreeCalls) {
    ManualCounter counter;
    ScriptedSerialPeer serial;
    MountController controller(counter);
    controller.setSerial(&serial);
    // Set directly, since a real link would add its own calls to the sequence.
    tolvane::testing::presetState(controller).connected = true;
    controller.disconnect();
    EXPECT_FALSE(controller.state().connected);
    EXPECT_EQ(serial.sequence(), (std::vector<std::string>{"postwrite", "prewrite", "close"}));
}

TEST(Disconnect, MakesNoCallWhileNotConnected) {
    ManualCounter counter;
    ScriptedSerialPeer serial;
    MountController controller(counter);
    controller.setSerial(&serial);
    controller.disconnect();
    EXPECT_FALSE(controller.state().connected);
    EXPECT_TRUE(serial.sequence().empty());
}

TEST(Stopwatch, MeasuresFromTheLastRestartInSinglePrecision) {
    ManualCounter counter;
    Stopwatch watch(counter);
    counter.advanceMs(1500);
    EXPECT_FLOAT_EQ(watch.elapsedSeconds(), 1.5f);
    watch.restart();
    EXPECT_EQ(watch.elapsedSeconds(), 0.0f);
    counter.advanceSeconds(0.1);
    // Compared exactly: the difference has to be taken before narrowing to float, since 1.6f -
    // 1.5f gives about 0.10000002 and not 0.1f.
    EXPECT_EQ(watch.elapsedSeconds(), static_cast<float>(0.1));
}

TEST(Stopwatch, SystemCounterNeverRunsBackwards) {
    const MonotonicCounter& counter = systemCounter();
    EXPECT_GT(counter.frequency(), 0);
    const auto first = counter.now();
    // Two readings may fall in the same tick, so equal is allowed.
    EXPECT_GE(counter.now(), first);
}

}  // namespace
}  // namespace tolvane
