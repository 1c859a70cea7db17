// The in-process port: the baud rate the mount hears, every fault kind, pacing,
// the flush before a write and a port that vanishes. The clock is manual, so a
// time-out moves it by 1000 ms instead of waiting.
#include "sim_rig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>

namespace tolvane::sim::testing {
namespace {

using std::chrono::milliseconds;

// Only the manual clock is measured, so the tests can compare exact durations however slowly the
// machine runs.
SimTime elapsedOver(SimRig& rig, const std::function<void()>& action) {
    const SimTime before = rig.clock->now();
    action();
    return rig.clock->now() - before;
}

SimRig rigWith(std::vector<FaultRule> faults, int baud = 115200) {
    SimOptions options = fixtureOptions();
    options.faults = std::move(faults);
    return SimRig(options, baud);
}

// By default the rule covers every command and does not run out. A count of n limits it to n
// replies, and a command limits it to those that begin with that text. Settings of a single kind,
// such as lateBy, are filled in by the caller.
FaultRule fault(FaultKind kind, std::string command = {}, int count = -1) {
    FaultRule rule;
    rule.kind = kind;
    rule.command = std::move(command);
    rule.count = count;
    return rule;
}

TEST(InProcessSerial, MountAnswersOnlyAtItsBaudRate) {
    SimOptions options = fixtureOptions();
    options.answerOnlyAtBaud = 9600;
    SimRig rig(options, 115200);
    ASSERT_EQ(rig.openResult, 0);  // the port opens at any speed
    Exchange got;
    // An unheard command costs the full time-out but is no port error: the result is 0 and the
    // reply is empty.
    EXPECT_EQ(elapsedOver(rig, [&] { got = rig.exchange(":MountInfo#", 4); }), milliseconds(1000));
    EXPECT_EQ(got.result, 0);
    EXPECT_EQ(got.reply, "");
    // Nor does the unheard command change the mount.
    EXPECT_EQ(rig.exchange(":SAL+20#", 1).reply, "");

    int baud = 9600;
    int parity = 0;
    ASSERT_EQ(rig.serial.open("SIM", baud, parity, "-DTR_CONTROL 1"), 0);
    EXPECT_EQ(rig.reply(":MountInfo#", 4), "0120");
    // The limit is still 0, which proves that ":SAL+20#" sent at the wrong speed was not carried
    // out.
    EXPECT_EQ(rig.reply(":GAL#", 4), "+00#");
}

TEST(InProcessSerial, SilenceCostsTheWholeTimeOutAndReturnsNothing) {
    SimRig rig = rigWith({fault(FaultKind::Silence, ":GLS#", 1)});
    Exchange got;
    EXPECT_EQ(elapsedOver(rig, [&] { got = rig.exchange(":GLS#", 24); }), milliseconds(1000));
    EXPECT_EQ(got.result, 0);
    EXPECT_EQ(got.reply, "");
    // The fault was for one reply only.
    EXPECT_EQ(rig.reply(":GLS#", 24).size(), 24u);
}

TEST(InProcessSerial, ShortReplyKeepsOnlyItsFirstBytes) {
    FaultRule rule = fault(FaultKind::ShortReply, ":GLS#");
    // The full reply begins "+0261", so three bytes leave "+02".
    rule.shortLength = 3;
    SimRig rig = rigWith({rule});
    EXPECT_EQ(rig.reply(":GLS#", 24), "+02");
    EXPECT_EQ(rig.reply(":GEP#", 21).size(), 21u);  // other commands are untouched
}

TEST(InProcessSerial, GarbageHasTheRightLengthAndNoMeaning) {
    SimRig rig = rigWith({fault(FaultKind::Garbage, ":GLS#", 1)});
    const std::string noise = rig.reply(":GLS#", 24);
    ASSERT_EQ(noise.size(), 24u);
    // Without a "#" the noise cannot pass for a finished reply.
    EXPECT_EQ(noise.find('#'), std::string::npos);
    // The rule's single use is spent, so this second call fetches the real reply for comparison.
    EXPECT_NE(noise, rig.reply(":GLS#", 24));
}

TEST(InProcessSerial, ExtraBytesStayInThePortUntilTheNextFlush) {
    FaultRule rule = fault(FaultKind::ExtraBytes, ":RT3#", 1);
    rule.extraBytes = "1";
    SimRig rig = rigWith({rule});
    EXPECT_EQ(rig.reply(":RT3#", 1), "1");
    // The exchange read the one byte it asked for, which leaves the extra byte waiting. Unflushed,
    // it would turn the next four bytes into "1105".
    EXPECT_EQ(rig.mount->nextArrival().has_value(), true);
    // The driver's next exchange flushes first and reads its own reply.
    EXPECT_EQ(rig.reply(":GMT#", 4), "105#");
}

TEST(InProcessSerial, ALateReplyMissesTheTimeOutAndArrivesAfterIt) {
    FaultRule rule = fault(FaultKind::LateReply, ":GMT#", 1);
    // The delay has to exceed the 1000 ms time-out, or the first exchange would still receive the
    // reply.
    rule.lateBy = milliseconds(1500);
    SimRig rig = rigWith({rule});
    Exchange got;
    EXPECT_EQ(elapsedOver(rig, [&] { got = rig.exchange(":GMT#", 4); }), milliseconds(1000));
    EXPECT_EQ(got.reply, "");
    // Still on its way at the next flush, it lands in front of the next reply.
    EXPECT_EQ(rig.reply(":GAL#", 4), "105#");
    // The extra second lets anything left from the previous ":GAL#" arrive, so that the next flush
    // can drop it.
    rig.advance(1.0);
    EXPECT_EQ(rig.reply(":GAL#", 4), "+00#");
}

// The reply alone looks like success; only reading the limit back shows that nothing was set. The
// second attempt works because the rule covered one reply.
TEST(InProcessSerial, AnIgnoredCommandIsAnsweredButNotCarriedOut) {
    SimRig rig = rigWith({fault(FaultKind::Ignored, ":SAL", 1)});
    EXPECT_EQ(rig.reply(":SAL+20#", 1), "1");
    EXPECT_EQ(rig.reply(":GAL#", 4), "+00#");
    EXPECT_EQ(rig.reply(":SAL+20#", 1), "1");
    EXPECT_EQ(rig.reply(":GAL#", 4), "+20#");
}

TEST(InProcessSerial, ARefusedCommandIsAnsweredZeroAndNotCarriedOut) {
    SimRig rig = rigWith({fault(FaultKind::Refused, ":SAL", 1)});
    EXPECT_EQ(rig.reply(":SAL+20#", 1), "0");
    EXPECT_EQ(rig.reply(":GAL#", 4), "+00#");
    EXPECT_EQ(rig.reply(":SAL+20#", 1), "1");
    EXPECT_EQ(rig.reply(":GAL#", 4), "+20#");
}

TEST(InProcessSerial, FaultsApplyPerCommandHeadAndForTheNextNReplies) {
    SimRig rig = rigWith({fault(FaultKind::Silence, ":SRA", 2)});
    // This command does not begin with ":SRA", so it is answered and uses up neither of the two
    // silences.
    EXPECT_EQ(rig.reply(":Sd+00000000#", 1), "1");
    EXPECT_EQ(rig.reply(":SRA000000000#", 1), "");
    EXPECT_EQ(rig.reply(":SRA000000001#", 1), "");
    EXPECT_EQ(rig.reply(":SRA000000002#", 1), "1");
    // Added at run time, for every command.
    rig.mount->addFault(fault(FaultKind::Silence));
    EXPECT_EQ(rig.reply(":GAL#", 4), "");
    // The rule added above has no count, so it would go on silencing replies until removed.
    rig.mount->clearFaults();
    EXPECT_EQ(rig.reply(":GAL#", 4), "+00#");
}

TEST(InProcessSerial, AVanishedPortFailsUntilItComesBackAndIsReopened) {
    FaultRule rule = fault(FaultKind::PortVanish, ":GEP#", 1);
    // The port is gone for 5000 ms, which the 5.0 seconds advanced below cover.
    rule.vanishFor = milliseconds(5000);
    SimRig rig = rigWith({rule});
    const Exchange lost = rig.exchange(":GEP#", 21);
    EXPECT_EQ(lost.result, InProcessPortVanished);
    // A command the rule does not name fails as well, since the port itself has gone. An attempt
    // to open it meanwhile gives a different code, InProcessPortMissing.
    EXPECT_EQ(rig.exchange(":GLS#", 24).result, InProcessPortVanished);
    int baud = 115200;
    int parity = 0;
    EXPECT_EQ(rig.serial.open("SIM", baud, parity, ""), InProcessPortMissing);
    rig.advance(5.0);
    // The old handle stays dead; a fresh open works.
    ASSERT_EQ(rig.serial.open("SIM", baud, parity, ""), 0);
    // The command that made the port vanish now gets its reply, because the rule's one use is
    // spent.
    EXPECT_EQ(rig.reply(":GEP#", 21).size(), 21u);
    // Vanishing by hand lasts until restored.
    rig.mount->vanishPort();
    rig.advance(3600.0);
    EXPECT_EQ(rig.serial.open("SIM", baud, parity, ""), InProcessPortMissing);
    rig.mount->restorePort();
    EXPECT_EQ(rig.serial.open("SIM", baud, parity, ""), 0);
}

TEST(InProcessSerial, ClosedPortRefusesIo) {
    SimRig rig;
    rig.serial.close();
    EXPECT_EQ(rig.exchange(":GLS#", 24).result, InProcessPortNotOpen);
    char buffer[4];
    int received = 0;
    int timeout = 1000;
    EXPECT_EQ(rig.serial.read(buffer, 4, received, timeout), InProcessPortNotOpen);
    EXPECT_EQ(received, 0);
}

TEST(InProcessSerial, PacingHandsOutBytesAtTheLineSpeed) {
    SimOptions options = fixtureOptions();
    options.paceOutput = true;
    SimRig rig(options, 9600);
    Exchange got;
    // 24 bytes of 10 bits at 9600 baud: 25 ms.
    EXPECT_EQ(elapsedOver(rig, [&] { got = rig.exchange(":GLS#", 24); }), milliseconds(25));
    EXPECT_EQ(got.reply.size(), 24u);
    // A read for fewer bytes gets only what has arrived when it returns.
    rig.serial.preWrite();
    int count = 5;
    int written = 0;
    ASSERT_EQ(rig.serial.write(":GLS#", count, written), 0);
    // At 9600 baud ten bytes take about 10.42 ms and eleven about 11.46 ms, so 10.5 ms falls
    // between them.
    rig.advance(0.0105);  // ten bytes' time
    // Asking for more than the whole reply makes the size show how many bytes have arrived.
    EXPECT_EQ(rig.mount->takeArrived(100).size(), 10u);
}

TEST(InProcessSerial, PreWriteDropsWhatHasArrived) {
    SimRig rig;
    int count = 5;
    int written = 0;
    // Pacing is not switched on here, so the reply is already waiting when preWrite() is called.
    ASSERT_EQ(rig.serial.write(":GLS#", count, written), 0);
    ASSERT_EQ(rig.serial.preWrite(), 0);
    EXPECT_EQ(rig.mount->nextArrival(), std::nullopt);
}

TEST(InProcessSerial, WireLogRecordsEachCommandOnItsLineWithItsUtcTime) {
    const std::string path = ::testing::TempDir() + "sim_wire_log.txt";
    // A log left by an earlier run must not add to the lines counted below.
    std::remove(path.c_str());
    const double before = std::chrono::duration<double>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    {
        SimOptions options = fixtureOptions();
        options.wireLogPath = path;
        options.faults = {fault(FaultKind::Silence, ":GEP#", 1)};
        SimRig rig(options);
        rig.reply(":GAL#", 4);
        // The log's times follow the manual clock from here: this step must appear as a gap of
        // 0.25 seconds between the first two commands.
        rig.advance(0.25);
        rig.reply(":GEP#", 21);
        // Two commands written at once, and the head of a third.
        int length = 13;
        int written = 0;
        // The length 13 is 5 + 5 + 3 bytes, so the text ends in the middle of a command. The rig
        // is destroyed at the end of this block, before the log is read.
        ASSERT_EQ(rig.serial.write(":GLS#:GAL#:GE", length, written), 0);
    }
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    const std::string log = text.str();
    std::istringstream lines(log);
    const std::regex form(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{6}Z (host> |mount<) .*)");
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(std::regex_match(line, form)) << line;
    EXPECT_NE(log.find("Z host>  :GAL#\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Z mount< +00#\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Z mount<   -- fault: silence\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Z host>  :GLS#\n"), std::string::npos) << log;
    // The search starts at ":GLS#" because ":GAL#" was also the first command sent, and that
    // earlier line would satisfy a search from the beginning.
    EXPECT_NE(log.find("Z host>  :GAL#\n", log.find(":GLS#")), std::string::npos) << log;
    EXPECT_NE(log.find("Z host>  :GE\n"), std::string::npos) << log;

    std::vector<WireLogLine> sent;
    for (const WireLogLine& line : readWireLog(path))
        if (line.fromHost && !line.bytes.empty()) sent.push_back(line);
    // The five are ":GAL#", ":GEP#", ":GLS#", ":GAL#" and the unfinished ":GE".
    ASSERT_EQ(sent.size(), 5u) << log;
    EXPECT_EQ(sent[0].bytes, ":GAL#");
    // The first time is compared with the real system clock, with 5 seconds allowed for a slow
    // start.
    EXPECT_NEAR(sent[0].seconds, before, 5.0);
    EXPECT_EQ(sent[1].bytes, ":GEP#");
    // The tolerance leaves room for the log's rounding to microseconds.
    EXPECT_NEAR(sent[1].seconds - sent[0].seconds, 0.25, 1e-5);
}

}  // namespace
}  // namespace tolvane::sim::testing
