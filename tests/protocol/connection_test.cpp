/*
 * Tests how a link is made, refused and dropped, by comparing the complete sequence of port calls
 * with an expected one. Connecting tries a speed, asks for the model, falls back to the other
 * speed when no model code comes, and then runs a fixed set of setup queries. The fixture scripts
 * a healthy mount, and a test changes single replies to make one step fail. Later tests cover what
 * the link remembers, the model and firmware, which are read once and then served without traffic.
 */
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/protocol/controller_on_scripted_line.h"
#include "tests/support/preset_state.h"

namespace tolvane {
namespace {

using testing::ScriptedReply;

// The close is preceded by both port steps, postwrite first. The same three calls are expected
// after an open that failed, so cleaning up does not depend on the port having opened.
const Lines ClosingCalls = {"postwrite", "prewrite", "close"};

Lines openAt(int baud) { return {"open COM1 " + std::to_string(baud)}; }

// The numbers are the bytes each reply is read for, including the closing '#' where there is one:
// "114#" and "+30#" take 4, the status 24, and the bare "1" after ":RT3#" takes 1. The order is
// part of what the tests compare.
const Lines SetupQueries = exchangesOf({{":RT3#", 1}, {":GMT#", 4}, {":GAL#", 4}, {":GLS#", 24}});

class Connection : public ::testing::Test {
protected:
    Connection() : controller(counter) {
        controller.setSerial(&serial);
        controller.setNoteSink([this](const char* text) { notes.emplace_back(text); });
        // A read that times out moves the simulated counter, so tests can measure the waiting
        // without real delay.
        serial.advanceOnTimeout(&counter);
    }

    // Scripts a mount that passes each setup step. Tests call it again inside their loops to put
    // back replies that an earlier case changed, then override one of them.
    void scriptMount(const char* model) {
        serial.answer(":MountInfo#", model);
        serial.answer(":RT3#", "1");
        serial.answer(":GMT#", "114#");
        serial.answer(":GAL#", "+30#");
        // Read from the left: longitude +20 degrees, then latitude counted from the south pole,
        // 12960000 / 360000 = 36, which is 36 - 90 = -54. The digits after that begin with GPS
        // state 2, system state 1 and rate code 0.
        serial.answer(":GLS#", "+0720000012960000210511#");
        serial.answer(":FW1#", "210105210105#");
        serial.answer(":FW2#", "A0B1C2D3E4F5#");
    }

    // Milliseconds of simulated time spent since the fixture was built.
    long long elapsedMs() const { return (counter.now() - start) / 1000; }

    // The order of the members matters. The start time and the controller are both initialised
    // from the counter, and as members are destroyed in reverse, the counter and the serial peer
    // outlive the controller that uses them.
    testing::ManualCounter counter;
    const long long start = counter.now();
    testing::ScriptedSerialPeer serial;
    MountController controller;
    std::vector<std::string> notes;
};

TEST_F(Connection, MountAnsweringAt115200StaysThere) {
    scriptMount("0120");
    ASSERT_EQ(controller.connect("COM1"), result::Ok);
    EXPECT_EQ(serial.sequence(), openAt(115200) + exchangeOf(":MountInfo#", 4) + SetupQueries);
    EXPECT_TRUE(controller.state().connected);
    EXPECT_TRUE(serial.isOpen());
    EXPECT_EQ(serial.openBaud(), 115200);
    EXPECT_EQ(serial.lastOpenParity(), 0);
    EXPECT_EQ(serial.lastOpenOptions(), "-DTR_CONTROL 1");
    EXPECT_STREQ(controller.state().modelCode, "0120");
    // "114#" carries a leading digit before the degrees, so 14 is stored and not 114.
    EXPECT_EQ(controller.state().meridianDegrees, 14);
    EXPECT_FLOAT_EQ(controller.state().latitude, -54.0f);
    EXPECT_EQ(controller.state().gpsState, 2);
    // No read timed out, so linking to a mount that answers at once costs no simulated time.
    EXPECT_EQ(elapsedMs(), 0);
}

TEST_F(Connection, SilentAt115200FallsBackTo9600WithCloseAndReopen) {
    scriptMount("0061");
    // The port opens at 115200 but nothing answers there, which makes this a silent line and not a
    // failed open.
    serial.answerOnlyAt(9600);
    ASSERT_EQ(controller.connect("COM1"), result::Ok);
    EXPECT_EQ(serial.sequence(), openAt(115200) + exchangeOf(":MountInfo#", 4) + ClosingCalls +
                                     openAt(9600) + exchangeOf(":MountInfo#", 4) + SetupQueries);
    EXPECT_TRUE(controller.state().connected);
    EXPECT_EQ(serial.openBaud(), 9600);
    EXPECT_EQ(serial.lastOpenParity(), 0);
    EXPECT_EQ(serial.lastOpenOptions(), "-DTR_CONTROL 1");
    char name[ReplyBufferSize] = {};
    ASSERT_EQ(controller.getModel(name), result::Ok);
    EXPECT_STREQ(name, "CEM60-EC");
    EXPECT_EQ(elapsedMs(), 1000) << "one handshake time-out";
}

// The speed given first is tried first; one the line does not have leaves the usual order.
TEST_F(Connection, TriesTheGivenSpeedFirst) {
    const Lines oneTry = exchangeOf(":MountInfo#", 4) + ClosingCalls;
    // In the last case 4800 is not a speed the line has, so no open at 4800 appears and the
    // attempt starts at 115200 as usual.
    const struct {
        int first;
        int mountBaud;
        Lines expected;
    } cases[] = {
        {9600, 9600, openAt(9600) + exchangeOf(":MountInfo#", 4) + SetupQueries},
        {9600, 115200, openAt(9600) + oneTry + openAt(115200) + exchangeOf(":MountInfo#", 4) +
                           SetupQueries},
        {115200, 9600, openAt(115200) + oneTry + openAt(9600) + exchangeOf(":MountInfo#", 4) +
                           SetupQueries},
        {4800, 9600, openAt(115200) + oneTry + openAt(9600) + exchangeOf(":MountInfo#", 4) +
                         SetupQueries},
    };
    for (const auto& c : cases) {
        scriptMount("0120");
        serial.answerOnlyAt(c.mountBaud);
        serial.clearRecord();
        ASSERT_EQ(controller.connect("COM1", c.first), result::Ok) << c.first;
        EXPECT_EQ(serial.sequence(), c.expected) << c.first << " first";
        EXPECT_EQ(controller.state().lineBaudRate, c.mountBaud);
        controller.disconnect();
        // Zero stands for "no link"; a speed left over here would pass for a live one.
        EXPECT_EQ(controller.state().lineBaudRate, 0);
    }
}

// A host that links for one command keeps the mount's rate: the status is read in
// place of ":RT3#", first, and once; a status that cannot be read changes nothing either.
TEST_F(Connection, KeepingTheRateReadsTheStatusInPlaceOfSelectingKing) {
    // The status moves to the front and is not repeated at the end, because its first reading
    // already serves the rest of the link.
    const Lines kept = exchangesOf({{":GLS#", 24}, {":GMT#", 4}, {":GAL#", 4}});
    scriptMount("0120");
    serial.answer(":GLS#", "+0720000012960000211511#");  // tracking at the lunar rate
    controller.keepTrackingRateAtLink(true);
    ASSERT_EQ(controller.connect("COM1"), result::Ok);
    EXPECT_EQ(serial.sequence(), openAt(115200) + exchangeOf(":MountInfo#", 4) + kept);
    // The code is the third digit after the two coordinates: "211511" gives GPS state 2, system
    // state 1 and rate code 1.
    EXPECT_EQ(controller.state().trackingRateCode, 1);
    // A custom rate the link kept has a ratio the mount does not tell.
    serial.answer(":GLS#", "+0720000012960000214511#");
    controller.disconnect();
    ASSERT_EQ(controller.connect("COM1"), result::Ok);
    bool on = false;
    double raRate = 0.0;
    double decRate = 0.0;
    controller.reportedTrackingRate(on, raRate, decRate);
    EXPECT_TRUE(on);
    // Rate code 4 says that a custom ratio is in use but not which one. Not-a-number keeps the
    // caller from taking a made-up offset for a real one.
    EXPECT_TRUE(std::isnan(raRate)) << raRate;
    serial.answer(":GLS#", "+0720000012960000211511#");
    serial.clearRecord();

    controller.disconnect();
    serial.clearRecord();
    // The text is exactly 24 bytes long, so the read succeeds and only its content is unusable. It
    // is scripted for one read, and the next ":GLS#" gets the proper reply again.
    serial.answerNext(":GLS#", "garbled garbled garbled#");
    ASSERT_EQ(controller.connect("COM1"), result::Ok);
    // As the first status gave nothing, it is asked once more at the end of the setup. ":RT3#" is
    // still not sent, so the mount's rate stays as it was.
    EXPECT_EQ(serial.sequence(), openAt(115200) + exchangeOf(":MountInfo#", 4) + kept +
                                     exchangeOf(":GLS#", 24));

    controller.keepTrackingRateAtLink(false);
    controller.disconnect();
    serial.clearRecord();
    ASSERT_EQ(controller.connect("COM1"), result::Ok);
    EXPECT_EQ(serial.sequence(), openAt(115200) + exchangeOf(":MountInfo#", 4) + SetupQueries);
}

TEST_F(Connection, ShortModelReplyAt115200AlsoFallsBack) {
    scriptMount("0061");
    // Three bytes where four are expected, once only: the repeat at 9600 receives the full code.
    serial.answerNext(":MountInfo#", "006");
    ASSERT_EQ(controller.connect("COM1"), result::Ok);
    EXPECT_EQ(serial.openBaud(), 9600);
    EXPECT_STREQ(controller.state().modelCode, "0061");
}

TEST_F(Connection, SilentAtBothSpeedsIsMountNotResponding) {
    const Lines oneTry = exchangeOf(":MountInfo#", 4) + ClosingCalls;
    // No reply is scripted at all, so both attempts end in a time-out and the port is closed after
    // each of them.
    EXPECT_EQ(controller.connect("COM1"), result::MountNotResponding);
    EXPECT_EQ(serial.sequence(), openAt(115200) + oneTry + openAt(9600) + oneTry);
    EXPECT_FALSE(controller.state().connected);
    EXPECT_FALSE(serial.isOpen());
    EXPECT_EQ(elapsedMs(), 2000) << "two handshake time-outs";
}

TEST_F(Connection, OpenFailureAt115200IsReportedWithoutTrying9600) {
    scriptMount("0120");
    serial.failOpenAt(115200, 4242);
    // The port's own error code comes back unchanged. A port that cannot be opened says nothing
    // about the mount's speed, so the second speed is not tried.
    EXPECT_EQ(controller.connect("COM1"), 4242);
    EXPECT_EQ(serial.sequence(), openAt(115200) + ClosingCalls);
    EXPECT_FALSE(controller.state().connected);
}

TEST_F(Connection, OpenFailureAt9600AfterSilenceIsReported) {
    scriptMount("0120");
    serial.answerOnlyAt(9600);
    serial.failOpenAt(9600, 4343);
    // The failure of the second open replaces the silence at the first speed: the caller gets
    // 4343, not MountNotResponding.
    EXPECT_EQ(controller.connect("COM1"), 4343);
    EXPECT_EQ(serial.sequence(), openAt(115200) + exchangeOf(":MountInfo#", 4) + ClosingCalls +
                                     openAt(9600) + ClosingCalls);
    EXPECT_FALSE(controller.state().connected);
    EXPECT_FALSE(serial.isOpen());
}

TEST_F(Connection, FailingSetupQueryClosesThePortAndReportsItsCode) {
    // The two numbers in a reply are error codes for the write and for the read. A failed write
    // ends the exchange before any read, which is why the 4711 case lists its calls by hand, while
    // the 5150 case shows a complete exchange.
    const struct {
        const char* command;
        ScriptedReply reply;
        int code;
        Lines exchanged;
    } cases[] = {
        {":RT3#", {"", 0, 0}, result::ReplyTooShort, exchangesOf({{":RT3#", 1}})},
        {":GMT#", {"11", 0, 0}, result::ReplyTooShort, exchangesOf({{":RT3#", 1}, {":GMT#", 4}})},
        {":GMT#",
         {"", 4711, 0},
         4711,
         exchangesOf({{":RT3#", 1}}) + Lines{"prewrite", "write :GMT#", "postwrite"}},
        {":GAL#",
         {"", 0, 0},
         result::ReplyTooShort,
         exchangesOf({{":RT3#", 1}, {":GMT#", 4}, {":GAL#", 4}})},
        {":GAL#", {"+30#", 0, 5150}, 5150, exchangesOf({{":RT3#", 1}, {":GMT#", 4}, {":GAL#", 4}})},
    };
    for (const auto& c : cases) {
        scriptMount("0120");
        serial.answerNext(c.command, c.reply);
        serial.clearRecord();
        EXPECT_EQ(controller.connect("COM1"), c.code) << c.command;
        // Once the model has answered, the speed is settled: a failing setup query closes the port
        // and does not lead to an attempt at 9600. The queries behind the failing one are not
        // sent.
        EXPECT_EQ(serial.sequence(),
                  openAt(115200) + exchangeOf(":MountInfo#", 4) + c.exchanged + ClosingCalls)
            << c.command;
        EXPECT_FALSE(controller.state().connected) << c.command;
        EXPECT_FALSE(serial.isOpen()) << c.command;
    }
}

// A firmware that will not take the King rate still links; only a time-out fails it.
TEST_F(Connection, KingRateNotTakenAtLinkIsNotedAndTheLinkGoesOn) {
    // Each of these replies is one byte long, so the read itself succeeds. The setup goes on with
    // its full sequence, and an unprintable byte appears in the note as an escape.
    const struct {
        const char* reply;
        const char* note;
    } cases[] = {
        {"0", "the mount did not take the King rate at link (reply \"0\")"},
        {"#", "the mount did not take the King rate at link (reply \"#\")"},
        {"\x07", "the mount did not take the King rate at link (reply \"\\x07\")"},
    };
    for (const auto& c : cases) {
        scriptMount("0120");
        serial.answer(":RT3#", c.reply);
        controller.disconnect();
        // The disconnect just before has left its closing calls in the record, and they do not
        // belong to the link under test.
        serial.clearRecord();
        notes.clear();
        ASSERT_EQ(controller.connect("COM1"), result::Ok) << c.reply;
        EXPECT_EQ(serial.sequence(), openAt(115200) + exchangeOf(":MountInfo#", 4) + SetupQueries)
            << c.reply;
        EXPECT_TRUE(controller.state().connected) << c.reply;
        EXPECT_EQ(notes, std::vector<std::string>{c.note});
    }
    scriptMount("0120");
    notes.clear();
    ASSERT_EQ(controller.connect("COM1"), result::Ok);
    EXPECT_TRUE(notes.empty()) << "a \"1\" is not noted";
}

// Four printable characters are a mount that answered; noise is none.
TEST_F(Connection, AnyFourPrintableCharactersAreAMount) {
    // Printable is not quite enough: "012#" is turned down because a '#' ends a reply and cannot
    // be part of a code. A printable code missing from the table links under "9999" and leaves a
    // note, while noise gives no link and no note.
    const struct {
        const char* reply;
        int code;
        const char* modelCode;
        const char* note;
    } cases[] = {
        {"AB12", result::Ok, "9999",
         "the mount's model code \"AB12\" is not in the table: it links as Unsupported Mount"},
        {"1 2~", result::Ok, "9999",
         "the mount's model code \"1 2~\" is not in the table: it links as Unsupported Mount"},
        {"0061", result::Ok, "0061", nullptr},
        {"\x01\x02\x03\x04", result::MountNotResponding, "", nullptr},
        {"01\x7f" "2", result::MountNotResponding, "", nullptr},
        {"012#", result::MountNotResponding, "", nullptr},
        {"", result::MountNotResponding, "", nullptr},
    };
    for (const auto& c : cases) {
        scriptMount(c.reply);
        // Clears the code kept from the previous case, so an empty string after a failed link
        // shows that nothing was stored.
        tolvane::testing::presetState(controller).modelCode[0] = '\0';
        notes.clear();
        EXPECT_EQ(controller.connect("COM1"), c.code) << c.reply;
        EXPECT_STREQ(controller.state().modelCode, c.modelCode) << c.reply;
        EXPECT_EQ(notes, c.note ? std::vector<std::string>{c.note} : std::vector<std::string>{})
            << c.reply;
    }
}

TEST_F(Connection, FailedStatusQueryDoesNotFailTheLink) {
    scriptMount("0120");
    serial.silence(":GLS#");
    // A recognisable value put in beforehand. It must survive, since a status that was not read
    // may not overwrite what is known.
    tolvane::testing::presetState(controller).latitude = 12.5f;
    ASSERT_EQ(controller.connect("COM1"), result::Ok);
    EXPECT_EQ(serial.sequence(), openAt(115200) + exchangeOf(":MountInfo#", 4) + SetupQueries);
    EXPECT_TRUE(controller.state().connected);
    EXPECT_TRUE(serial.isOpen());
    EXPECT_FLOAT_EQ(controller.state().latitude, 12.5f);
}

TEST_F(Connection, UnknownModelLinksAsUnsupportedMount) {
    scriptMount("1234");
    ASSERT_EQ(controller.connect("COM1"), result::Ok);
    // The stored code is the table's placeholder and not the mount's own "1234", so later lookups
    // find an entry.
    EXPECT_STREQ(controller.state().modelCode, "9999");
    char name[ReplyBufferSize] = {};
    ASSERT_EQ(controller.getModel(name), result::Ok);
    EXPECT_STREQ(name, "Unsupported Mount");
}

TEST_F(Connection, ModelTableGivesEveryDisplayName) {
    const struct {
        const char* reply;
        const char* name;
        const char* code;
    } cases[] = {
        {"0030", "iEQ30 Pro", "0030"},
        {"0026", "CEM26", "0026"},
        {"0027", "CEM26-EC", "0027"},
        {"0028", "GEM28", "0028"},
        {"0029", "GEM28-EC", "0029"},
        {"0070", "CEM70(G)", "0070"},
        {"0071", "CEM70(G)-EC", "0071"},
        {"0060", "CEM60", "0060"},
        {"0061", "CEM60-EC", "0061"},
        {"0120", "CEM120", "0120"},
        {"0121", "CEM120-EC", "0121"},
        {"0122", "CEM120-EC2", "0122"},
        {"1234", "Unsupported Mount", "9999"},
        {"01200", "CEM120", "0120"},  // the extra byte is not read
    };
    for (const auto& c : cases) {
        scriptMount(c.reply);
        ASSERT_EQ(controller.connect("COM1"), result::Ok) << c.reply;
        serial.clearRecord();
        char name[ReplyBufferSize];
        // Filled without a terminator, so a name copied without its closing zero would not compare
        // equal.
        std::memset(name, 'x', sizeof name);
        ASSERT_EQ(controller.getModel(name), result::Ok) << c.reply;
        EXPECT_TRUE(serial.sequence().empty()) << "the link's own reply is kept";
        EXPECT_STREQ(name, c.name) << c.reply;
        EXPECT_STREQ(controller.state().modelCode, c.code) << c.reply;
    }
}

// A model reply that does not read as one is no mount at that speed.
TEST_F(Connection, AModelReplyThatDoesNotReadFallsBackLikeSilence) {
    // The four ways to be unreadable are a read error despite good bytes, a '#' in the code, a
    // control character, and a reply that is too short. Each is scripted once, so the attempt at
    // 9600 gets a good answer.
    const struct {
        ScriptedReply reply;
    } cases[] = {
        {{"0061", 0, 5150}},
        {{"012#"}},  // a model code has no '#'
        {{"01\n2"}},
        {{"1#"}},
    };
    for (const auto& c : cases) {
        scriptMount("0120");
        serial.answerNext(":MountInfo#", c.reply);
        ASSERT_EQ(controller.connect("COM1"), result::Ok) << c.reply.bytes;
        EXPECT_EQ(serial.openBaud(), 9600) << c.reply.bytes;
        EXPECT_STREQ(controller.state().modelCode, "0120") << c.reply.bytes;
    }
}

// Model and firmware are read once per link; the next link reads them afresh.
TEST_F(Connection, IdentityIsReadOncePerLink) {
    scriptMount("0120");
    ASSERT_EQ(controller.connect("COM1"), result::Ok);
    serial.clearRecord();
    char name[ReplyBufferSize] = {};
    char firmware[ReplyBufferSize] = {};
    // Two rounds, but the record below holds one pair of firmware queries and no model query,
    // because the model came with the link.
    for (int time = 0; time < 2; ++time) {
        ASSERT_EQ(controller.getModel(name), result::Ok);
        ASSERT_EQ(controller.getFirmware(firmware), result::Ok);
    }
    EXPECT_EQ(serial.sequence(), exchangesOf({{":FW1#", 13}, {":FW2#", 13}}));
    EXPECT_STREQ(name, "CEM120");

    scriptMount("0061");
    serial.answer(":FW1#", "220202220202#");
    // Connects again without a disconnect. The new link has to drop the remembered model and
    // firmware itself, or the old "CEM120" would be returned.
    ASSERT_EQ(controller.connect("COM1"), result::Ok);
    ASSERT_EQ(controller.getModel(name), result::Ok);
    ASSERT_EQ(controller.getFirmware(firmware), result::Ok);
    EXPECT_STREQ(name, "CEM60-EC");
    EXPECT_STREQ(firmware, "220202220202 A0B1C2D3E4F5");
}

TEST_F(Connection, FirmwareJoinsBothRepliesWithOneSpace) {
    scriptMount("0120");
    ASSERT_EQ(controller.connect("COM1"), result::Ok);
    serial.clearRecord();
    char firmware[ReplyBufferSize] = {};
    ASSERT_EQ(controller.getFirmware(firmware), result::Ok);
    EXPECT_STREQ(firmware, "210105210105 A0B1C2D3E4F5");
    // Twelve characters from each reply, their '#' removed, and one space between them: 12 + 1 +
    // 12 = 25.
    EXPECT_EQ(std::strlen(firmware), 25u);
    EXPECT_EQ(serial.sequence(), exchangesOf({{":FW1#", 13}, {":FW2#", 13}}));
}

TEST_F(Connection, FailedFirmwareQueryLeavesTheOutputAlone) {
    scriptMount("0120");
    ASSERT_EQ(controller.connect("COM1"), result::Ok);
    const struct {
        const char* command;
        Lines exchanged;
    } cases[] = {
        {":FW1#", exchangesOf({{":FW1#", 13}})},
        {":FW2#", exchangesOf({{":FW1#", 13}, {":FW2#", 13}})},
    };
    for (const auto& c : cases) {
        // Ten bytes where 13 are expected, for one read only.
        serial.answerNext(c.command, "2101052101");
        serial.clearRecord();
        char firmware[ReplyBufferSize] = "before";
        EXPECT_EQ(controller.getFirmware(firmware), result::ReplyTooShort) << c.command;
        // The output is written only when both halves are there, so a failure in the second one
        // does not leave the first half behind.
        EXPECT_STREQ(firmware, "before") << c.command;
        // In the second case ":FW1#" is sent again, so the failed attempt before it was not
        // remembered as an answer.
        EXPECT_EQ(serial.sequence(), c.exchanged) << c.command;
    }
}

TEST_F(Connection, IdentificationIsRefusedBeforeConnecting) {
    scriptMount("0120");
    char name[ReplyBufferSize] = "before";
    char firmware[ReplyBufferSize] = "before";
    // Without a link both calls are refused at once: nothing is sent and the caller's buffers keep
    // their content.
    EXPECT_EQ(controller.getModel(name), result::Refused);
    EXPECT_EQ(controller.getFirmware(firmware), result::Refused);
    EXPECT_STREQ(name, "before");
    EXPECT_STREQ(firmware, "before");
    EXPECT_TRUE(serial.sequence().empty());
}

}  // namespace
}  // namespace tolvane
