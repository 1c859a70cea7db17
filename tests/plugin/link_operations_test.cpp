/*
 * Exercises opening and closing the mount link on a scripted serial port and checks the commands
 * written, the port calls, the lock count and the flags after each outcome. openLink opens the
 * port, sends the five connect commands and, when autoDateTime is set, reads clock and site from
 * the facade and pushes them; a step that fails the link closes the port again. Cases script a
 * healthy mount first and then override single replies, so the order of the scripting calls
 * matters. The last tests read identity and refraction from a linked mount.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tolvane/x2/result_codes.h"
#include "plugin/link_speed_memory.h"
#include "tests/plugin/linked_driver_fixture.h"

namespace tolvane {
namespace {

using testing::DriverRig;
using testing::FakeTextSink;
using testing::ScriptedReply;
using testing::Writes;

// The exact sequence of a successful connect; pushWrites drops this many entries from the front,
// so a command added to connect must be added here too.
const Writes ConnectWrites = {":MountInfo#", ":RT3#", ":GMT#", ":GAL#", ":GLS#"};
// The push for the rig's default clock, site and zone: daylight saving, offset, date and time,
// latitude, longitude, then a second status read. The failure tests compare against a prefix of
// it, so the order counts.
const Writes FullPush = {":SDS1#",         ":SG+60#",        ":SUT0730555200000#",
                         ":SLA+16380000#", ":SLO-25650000#", ":GLS#"};
const std::vector<std::string> ClosingCalls = {"postwrite", "prewrite", "close"};

// The commands written after those of connect.
Writes pushWrites(const DriverRig& rig) {
    const Writes all = rig.serial->writes();
    // A connect that stopped early returns everything it wrote; without this check the iterator
    // below would start past the end.
    if (all.size() < ConnectWrites.size()) return all;
    return Writes(all.begin() + static_cast<long>(ConnectWrites.size()), all.end());
}

bool endsWithPortClosed(const DriverRig& rig) {
    const std::vector<std::string> calls = rig.serial->sequence();
    // The size is tested first because with fewer than three calls the subtraction would step
    // before the beginning.
    return calls.size() >= ClosingCalls.size() &&
           std::vector<std::string>(calls.end() - static_cast<long>(ClosingCalls.size()),
                                    calls.end()) == ClosingCalls;
}

void expectOneLockAndRelease(const DriverRig& rig) {
    EXPECT_EQ(rig.mutex->locks, 1);
    EXPECT_EQ(rig.mutex->unlocks, 1);
}

TEST(OpenLink, ConnectsOnTheStoredPortOrCom1WithoutPushing) {
    const struct {
        const char* name;
        DriverRig::Options options;
        const char* stored;  // null: nothing stored
        const char* expectedOpen;
    } cases[] = {
        {"stored COM7", DriverRig::Options{}, "COM7", "open COM7 115200"},
        {"nothing stored", DriverRig::Options{}, nullptr, "open COM1 115200"},
        {"no settings store", DriverRig::without(&DriverRig::Options::withSettings), nullptr,
         "open COM1 115200"},
    };
    for (const auto& c : cases) {
        DriverRig rig(c.options);
        // The row without a settings store also has nothing stored, so this line does not reach
        // for a store the rig was told to leave out.
        if (c.stored != nullptr) rig.settings->texts[{"Tolvane", "PortName"}] = c.stored;
        rig.scriptHealthyMount();
        EXPECT_EQ(rig.mount->openLink(), result::Ok) << c.name;
        EXPECT_TRUE(rig.mount->guard.linked()) << c.name;
        EXPECT_TRUE(rig.mount->queryLinked()) << c.name;
        EXPECT_EQ(rig.serial->sequence().front(), c.expectedOpen) << c.name;
        EXPECT_EQ(rig.serial->writes(), ConnectWrites) << c.name;
        // autoDateTime is not set here, so the facade must not be asked at all.
        EXPECT_TRUE(rig.facade->queries.empty()) << c.name;
        expectOneLockAndRelease(rig);
    }
}

// What a real firmware may answer at link is logged, and the link stands.
TEST(OpenLink, LogsWhatTheMountAnsweredOutsideTheTables) {
    const struct {
        const char* command;
        const char* reply;
        const char* logLine;
    } cases[] = {
        {":RT3#", "0", "the mount did not take the King rate at link (reply \"0\")"},
        {":MountInfo#", "X7Q1",
         "the mount's model code \"X7Q1\" is not in the table: it links as Unsupported Mount"},
    };
    for (const auto& c : cases) {
        DriverRig rig;
        rig.scriptHealthyMount();
        // Replaces one reply of the healthy script, so it has to come after it.
        rig.serial->answer(c.command, c.reply);
        EXPECT_EQ(rig.mount->openLink(), result::Ok) << c.command;
        EXPECT_TRUE(rig.mount->guard.linked()) << c.command;
        EXPECT_EQ(rig.serial->writes(), ConnectWrites) << c.command;
        EXPECT_EQ(rig.logger->lines(), std::vector<std::string>{c.logLine});
    }
}

TEST(OpenLink, PushesDaylightSavingOffsetDateTimeAndSiteInOrder) {
    const struct {
        // The offset is the zone in minutes with a sign and at least two digits: 5.5 hours becomes
        // +330, -5 becomes -300 and 0 becomes +00. The daylight saving flag travels separately and
        // is not added in: 1.0 with the indicator at 1 still gives +60.
        double zoneHours;
        int daylightSavingIndicator;
        const char* daylightSaving;
        const char* offset;
    } cases[] = {
        {1.0, 1, ":SDS1#", ":SG+60#"},
        {-5.0, 0, ":SDS0#", ":SG-300#"},
        {0.0, 2, ":SDS0#", ":SG+00#"},  // only 1 means in effect
        {5.5, 1, ":SDS1#", ":SG+330#"},
    };
    for (const auto& c : cases) {
        DriverRig rig;
        rig.mount->autoDateTime = true;
        rig.facade->zoneHours = c.zoneHours;
        rig.facade->daylightSavingIndicator = c.daylightSavingIndicator;
        rig.scriptHealthyMount();
        testing::answerClockAndSitePush(*rig.serial);
        EXPECT_EQ(rig.mount->openLink(), result::Ok) << c.offset;
        const Writes expected = {c.daylightSaving, c.offset,         ":SUT0730555200000#",
                                 ":SLA+16380000#", ":SLO-25650000#", ":GLS#"};
        EXPECT_EQ(pushWrites(rig), expected);
        // The facade is asked for longitude before latitude, although the latitude goes out to the
        // mount first.
        EXPECT_EQ(rig.facade->queries,
                  (std::vector<std::string>{"localDateTime", "timeZone", "julianDate", "longitude",
                                            "latitude"}));
        EXPECT_TRUE(rig.mount->guard.linked());
        expectOneLockAndRelease(rig);
    }
}

TEST(OpenLink, AFailingPushStepTearsTheLinkDownAndReturnsItsCode) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* name;
        std::function<void(DriverRig&)> breakIt;
        int expectedCode;
        // Counts the failing command itself: a refused latitude is the fourth and last one sent.
        // The longitude cases give 6, not 5, because the closing status read still goes out before
        // the failure is returned. A value that is not a number is caught before its command is
        // written: a bad zone leaves only the daylight saving command, so 1.
        std::size_t commandsSent;  // of the full push
    } cases[] = {
        {"facade clock", [](DriverRig& r) { r.facade->localDateTimeResult = 42; }, 42, 0},
        {"daylight saving write",
         [](DriverRig& r) {
             r.serial->answerNext(":SDS1#", ScriptedReply{"", 77});
         },
         77, 1},
        {"offset short reply", [](DriverRig& r) { r.serial->answerNext(":SG+60#", ""); },
         result::ReplyTooShort, 2},
        {"date and time refused",
         [](DriverRig& r) { r.serial->answerNext(":SUT0730555200000#", "0"); }, result::Refused, 3},
        {"latitude refused", [](DriverRig& r) { r.serial->answerNext(":SLA+16380000#", "0"); },
         result::Refused, 4},
        {"longitude refused: the mount would keep its old one",
         [](DriverRig& r) { r.serial->answerNext(":SLO-25650000#", "0"); }, result::Refused, 6},
        {"longitude write",
         [](DriverRig& r) {
             r.serial->answerNext(":SLO-25650000#", ScriptedReply{"", 55});
         },
         55, 6},
        {"time zone not a number", [nan](DriverRig& r) { r.facade->zoneHours = nan; },
         result::Refused, 1},
        {"latitude not a number", [nan](DriverRig& r) { r.facade->siteLatitude = nan; },
         result::Refused, 3},
    };
    for (const auto& c : cases) {
        DriverRig rig;
        rig.mount->autoDateTime = true;
        rig.scriptHealthyMount();
        testing::answerClockAndSitePush(*rig.serial);
        // Runs after the healthy replies are scripted, so that its change takes precedence for the
        // one step it breaks.
        c.breakIt(rig);
        EXPECT_EQ(rig.mount->openLink(), c.expectedCode) << c.name;
        EXPECT_EQ(pushWrites(rig),
                  Writes(FullPush.begin(), FullPush.begin() + static_cast<long>(c.commandsSent)))
            << c.name;
        EXPECT_TRUE(endsWithPortClosed(rig)) << c.name;
        EXPECT_FALSE(rig.serial->isOpen()) << c.name;
        EXPECT_FALSE(rig.mount->guard.linked()) << c.name;
        EXPECT_FALSE(rig.mount->queryLinked()) << c.name;
        expectOneLockAndRelease(rig);
    }
}

// At link only the clock and the site are examined: a firmware that says no to
// daylight saving or to the UTC offset keeps its own, the line says so, and the
// push goes on. A lost reply still ends it (above).
TEST(OpenLink, ARefusedZoneSettingIsLoggedAndTheLinkGoesOn) {
    const char* const DaylightSavingLine =
        "the mount refused daylight saving on at link; it keeps its own, and the link goes on";
    const char* const OffsetLine =
        "the mount refused the UTC offset +60 at link; it keeps its own, and the link goes on";
    const struct {
        const char* name;
        bool daylightSavingRefused;
        bool offsetRefused;
        bool dateRefused;
        int code;
        // Log lines in the order of the commands, daylight saving before offset; a refused date
        // adds no line and shows in the return code and the refusal reason instead.
        std::vector<std::string> lines;
    } cases[] = {
        {"daylight saving refused", true, false, false, result::Ok, {DaylightSavingLine}},
        {"offset refused", false, true, false, result::Ok, {OffsetLine}},
        {"both refused", true, true, false, result::Ok, {DaylightSavingLine, OffsetLine}},
        {"both refused, then the date", true, true, true, result::Refused,
         {DaylightSavingLine, OffsetLine}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DriverRig rig;
        rig.mount->autoDateTime = true;
        rig.scriptHealthyMount();
        testing::answerClockAndSitePush(*rig.serial);
        if (c.daylightSavingRefused) rig.serial->answer(":SDS1#", "0");
        if (c.offsetRefused) rig.serial->answer(":SG+60#", "0");
        if (c.dateRefused) rig.serial->answer(":SUT0730555200000#", "0");
        EXPECT_EQ(rig.mount->openLink(), c.code);
        EXPECT_EQ(rig.logger->lines(), c.lines);
        if (c.code == result::Ok) {
            EXPECT_EQ(pushWrites(rig), FullPush);
            EXPECT_TRUE(rig.mount->guard.linked());
        } else {
            // Three commands: both refused zone settings were passed over, and the push stopped at
            // the refused date and time.
            EXPECT_EQ(pushWrites(rig), Writes(FullPush.begin(), FullPush.begin() + 3));
            EXPECT_FALSE(rig.mount->guard.linked());
            // The reason must name the date and time, which ended the link, and not one of the
            // zone settings refused before it.
            FakeTextSink reason;
            rig.mount->refusalReason.reportLastRefusal(reason);
            EXPECT_EQ(reason.text, "the mount refused the date and time");
        }
    }
}

// The mount's clock runs in UTC; a zone it cannot hold only leaves its local
// display as it was, with a log line, and the link stands.
TEST(OpenLink, AZoneBeyondTheMountsRangeIsSkippedAndTheLinkStands) {
    const struct {
        // In minutes, 13.75 hours is 825 and 14 hours is 840, both above +780; -12.5 hours is
        // -750, below -720.
        double zoneHours;
        const char* offset;
    } cases[] = {{13.75, "+825"}, {14.0, "+840"}, {-12.5, "-750"}};
    for (const auto& c : cases) {
        DriverRig rig;
        rig.mount->autoDateTime = true;
        rig.facade->zoneHours = c.zoneHours;
        rig.scriptHealthyMount();
        testing::answerClockAndSitePush(*rig.serial);
        EXPECT_EQ(rig.mount->openLink(), result::Ok) << c.offset;
        EXPECT_EQ(pushWrites(rig), (Writes{":SDS1#", ":SUT0730555200000#", ":SLA+16380000#",
                                           ":SLO-25650000#", ":GLS#"}))
            << c.offset;
        EXPECT_TRUE(rig.mount->guard.linked()) << c.offset;
        EXPECT_TRUE(rig.serial->isOpen()) << c.offset;
        EXPECT_EQ(rig.logger->lines(),
                  std::vector<std::string>{std::string("time zone ") + c.offset +
                                           " minutes is outside the mount's range (-720 to +780 "
                                           "minutes); its UTC offset is left as it was"});
    }
    // The edges of the range still go out.
    for (const auto& edge : {std::make_pair(13.0, ":SG+780#"), std::make_pair(-12.0, ":SG-720#")}) {
        DriverRig rig;
        rig.mount->autoDateTime = true;
        rig.facade->zoneHours = edge.first;
        rig.scriptHealthyMount();
        testing::answerClockAndSitePush(*rig.serial);
        rig.serial->answer(edge.second, "1");
        EXPECT_EQ(rig.mount->openLink(), result::Ok) << edge.second;
        // Index 1 is the offset, right after daylight saving; at() throws if the push was shorter,
        // where [] would be undefined behaviour.
        EXPECT_EQ(pushWrites(rig).at(1), edge.second);
        EXPECT_TRUE(rig.logger->lines().empty());
    }
}

// A real port does not open twice: the link that is up is closed first, and the
// second openLink ends with a working link.
TEST(OpenLink, ASecondOpenLinkLeavesAWorkingLink) {
    DriverRig rig;
    rig.serial->refuseSecondOpen(16);
    rig.link();
    EXPECT_EQ(rig.mount->openLink(), result::Ok);
    EXPECT_TRUE(rig.mount->guard.linked());
    EXPECT_TRUE(rig.mount->queryLinked());
    EXPECT_TRUE(rig.serial->isOpen());
    // The record starts after rig.link(), so its first entries belong to the second openLink:
    // three closing calls, then the open.
    const std::vector<std::string> calls = rig.serial->sequence();
    // ASSERT, not EXPECT: a shorter list must end the test before begin() + 4 is formed.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 4),
              (std::vector<std::string>{"postwrite", "prewrite", "close", "open COM1 115200"}));
    EXPECT_EQ(rig.serial->writes(), ConnectWrites);
    double ra = 0.0, dec = 0.0;
    EXPECT_EQ(rig.mount->reportRaDec(ra, dec), result::Ok);
}

// With nothing to push from, linking would leave the mount's clock unset
// although the user asked for it: the link is refused instead.
TEST(OpenLink, WithoutAFacadeThePushFailsAndTheLinkIsTornDown) {
    DriverRig rig(DriverRig::without(&DriverRig::Options::withFacade));
    rig.mount->autoDateTime = true;
    rig.scriptHealthyMount();
    // The connect sequence has already run when the push fails for want of a facade, so the port
    // is open and has to be closed again.
    EXPECT_EQ(rig.mount->openLink(), result::CommandFailed);
    EXPECT_EQ(rig.serial->writes(), ConnectWrites);
    EXPECT_TRUE(endsWithPortClosed(rig));
    EXPECT_FALSE(rig.mount->guard.linked());
    expectOneLockAndRelease(rig);
}

TEST(OpenLink, AFailedConnectionPassesItsCodeAndPushesNothing) {
    const struct {
        const char* name;
        // Each script sets up the whole mount: the first row scripts nothing, so no reply comes at
        // all; the last takes a healthy mount and removes one reply.
        std::function<void(DriverRig&)> script;
        int expectedCode;
    } cases[] = {
        {"silent mount", [](DriverRig&) {}, result::MountNotResponding},
        {"port will not open", [](DriverRig& r) { r.serial->failOpenAt(115200, 31); }, 31},
        {"altitude limit times out",
         [](DriverRig& r) {
             r.scriptHealthyMount();
             r.serial->silence(":GAL#");
         },
         result::ReplyTooShort},
    };
    for (const auto& c : cases) {
        DriverRig rig;
        // The push is switched on so that the empty facade record below proves something: the
        // clock and site are read only once the connection stands.
        rig.mount->autoDateTime = true;
        c.script(rig);
        EXPECT_EQ(rig.mount->openLink(), c.expectedCode) << c.name;
        EXPECT_FALSE(rig.mount->guard.linked()) << c.name;
        EXPECT_FALSE(rig.serial->isOpen()) << c.name;
        EXPECT_TRUE(rig.facade->queries.empty()) << c.name;
        expectOneLockAndRelease(rig);
    }
}

// The speed a port last linked at is tried first; a value that does not read as
// that port's speed leaves the usual order, and the link stands either way.
TEST(OpenLink, TriesTheSpeedThePortLastLinkedAtFirst) {
    // A stored value is a speed, a space and the port name, and it counts only when both parts
    // fit: "9600 COM1" makes COM1 open at 9600 first, while "9600 COM2" or "19200 COM1" leaves the
    // order 115200, then 9600. A link at 9600 leaves "9600 COM1" in the store. In these rows a
    // link at 115200 writes only when it replaces a usable value of the other speed.
    const struct {
        const char* name;
        const char* stored;  // null: nothing stored
        int mountBaud;
        std::vector<std::string> expectedOpens;
        const char* expectedStored;  // null: nothing written
    } cases[] = {
        {"nothing stored, 9600 mount", nullptr, 9600, {"open COM1 115200", "open COM1 9600"},
         "9600 COM1"},
        {"nothing stored, 115200 mount", nullptr, 115200, {"open COM1 115200"}, nullptr},
        {"9600 stored", "9600 COM1", 9600, {"open COM1 9600"}, "9600 COM1"},
        {"9600 stored, mount now at 115200", "9600 COM1", 115200,
         {"open COM1 9600", "open COM1 115200"}, "115200 COM1"},
        {"another port's value", "9600 COM2", 9600, {"open COM1 115200", "open COM1 9600"},
         "9600 COM1"},
        {"a speed the line has not", "19200 COM1", 9600, {"open COM1 115200", "open COM1 9600"},
         "9600 COM1"},
        {"damaged digits", "96x0 COM1", 9600, {"open COM1 115200", "open COM1 9600"},
         "9600 COM1"},
        {"no port name", "9600", 9600, {"open COM1 115200", "open COM1 9600"}, "9600 COM1"},
        {"bytes that are no text", "\xff\xfe\x01", 115200, {"open COM1 115200"}, nullptr},
    };
    const testing::FakeSettingsStore::Key key{"Tolvane", linkSpeedKey("COM1")};
    for (const auto& c : cases) {
        DriverRig rig;
        if (c.stored != nullptr) rig.settings->texts[key] = c.stored;
        rig.scriptHealthyMount();
        rig.serial->answerOnlyAt(c.mountBaud);
        EXPECT_EQ(rig.mount->openLink(), result::Ok) << c.name;
        // Keeps only the open calls, since the writes and closing calls between two attempts do
        // not matter to the order of speeds.
        std::vector<std::string> opens;
        for (const std::string& call : rig.serial->sequence())
            if (call.rfind("open ", 0) == 0) opens.push_back(call);
        EXPECT_EQ(opens, c.expectedOpens) << c.name;
        EXPECT_EQ(rig.serial->openBaud(), c.mountBaud) << c.name;
        // Rows without an expected write count the writes of the key instead of reading its text:
        // the unreadable value is still in the store when nothing was written over it.
        const auto& written = rig.settings->textWrites;
        if (c.expectedStored == nullptr)
            EXPECT_EQ(std::count(written.begin(), written.end(), key), 0) << c.name;
        else EXPECT_EQ(rig.settings->texts[key], c.expectedStored) << c.name;
    }
}

TEST(OpenLink, ASettingsStoreThatRefusesTheSpeedLeavesTheLinkStanding) {
    DriverRig rig;
    rig.settings->refuseTextWrites = true;
    rig.scriptHealthyMount();
    // At 9600 with nothing stored the link has a new speed to save, as the table above shows, so
    // the refused write is really attempted.
    rig.serial->answerOnlyAt(9600);
    EXPECT_EQ(rig.mount->openLink(), result::Ok);
    EXPECT_TRUE(rig.mount->guard.linked());
}

TEST(OpenLink, AnExceptionFromTheSettingsStoreFailsTheLinkAndReleasesTheLock) {
    DriverRig rig;
    rig.settings->throwOnRead = true;
    rig.scriptHealthyMount();
    int outcome = 0;
    EXPECT_NO_THROW(outcome = rig.mount->openLink());
    EXPECT_EQ(outcome, result::CommandFailed);
    // The store is read before the port is opened, so an exception there leaves no port to close.
    EXPECT_TRUE(rig.serial->calls().empty());
    EXPECT_FALSE(rig.mount->guard.linked());
    expectOneLockAndRelease(rig);
}

TEST(OpenLink, AnExceptionFromTheSerialServiceMidPushClosesThePort) {
    DriverRig rig;
    rig.mount->autoDateTime = true;
    rig.scriptHealthyMount();
    testing::answerClockAndSitePush(*rig.serial);
    ScriptedReply breaks;
    breaks.throwsOnWrite = true;
    // The second push command throws, when connect has succeeded and the port is open: the
    // exception must not skip the closing.
    rig.serial->answerNext(":SG+60#", breaks);
    int outcome = 0;
    EXPECT_NO_THROW(outcome = rig.mount->openLink());
    EXPECT_EQ(outcome, result::CommandFailed);
    EXPECT_TRUE(endsWithPortClosed(rig));
    EXPECT_FALSE(rig.mount->guard.linked());
    EXPECT_FALSE(rig.mount->queryLinked());
    expectOneLockAndRelease(rig);
}

TEST(CloseLink, ClosesThePortAndClearsTheFlags) {
    DriverRig rig;
    rig.link();
    rig.mount->zeroPositionDone = true;
    EXPECT_EQ(rig.mount->closeLink(), result::Ok);
    // Exactly the three closing calls: closing sends the mount no command.
    EXPECT_EQ(rig.serial->sequence(), ClosingCalls);
    EXPECT_FALSE(rig.mount->guard.linked());
    EXPECT_FALSE(rig.mount->queryLinked());
    EXPECT_FALSE(rig.mount->zeroPositionDone);
    expectOneLockAndRelease(rig);
}

TEST(CloseLink, OnAClosedLinkOnlyClearsTheFlags) {
    DriverRig rig;
    rig.mount->zeroPositionDone = true;
    EXPECT_EQ(rig.mount->closeLink(), result::Ok);
    // Without a link there is no port to close, so the call still returns Ok and leaves the serial
    // service alone.
    EXPECT_TRUE(rig.serial->calls().empty());
    EXPECT_FALSE(rig.mount->zeroPositionDone);
    expectOneLockAndRelease(rig);
}

using LinkedIdentity = testing::LinkedDriverTest;

// The link's own model reply names the device; the firmware is read once, then kept.
TEST_F(LinkedIdentity, EachTextIsReadOncePerLink) {
    // The rows run in this order on one linked mount and share its state: the third reads both
    // firmware parts, and the fourth must be served from what the third stored.
    const struct {
        void (X2Mount::*report)(TextOutInterface&);
        Writes expectedWrites;
        const char* expectedText;
    } cases[] = {
        {&X2Mount::reportDeviceName, {}, "CEM120"},
        {&X2Mount::reportModel, {}, "CEM120"},
        {&X2Mount::reportFirmware, {":FW1#", ":FW2#"}, "210105210105 210105210105"},
        {&X2Mount::reportFirmware, {}, "210105210105 210105210105"},
    };
    for (const auto& c : cases) {
        // Clears the recorded traffic, so that each row's writes are its own.
        forget();
        FakeTextSink sink;
        (mount().*c.report)(sink);
        EXPECT_EQ(sink.text, c.expectedText);
        EXPECT_EQ(sink.sets, 1);
        EXPECT_EQ(writes(), c.expectedWrites);
    }
}

TEST_F(LinkedIdentity, AFailedSecondFirmwareQueryGivesAnEmptyText) {
    rig.serial->silence(":FW2#");
    FakeTextSink sink;
    // A leftover text makes the check sharp: the empty result has to be written by the call, and
    // the first part, which did arrive, must not be shown alone.
    sink.text = "stale";
    mount().reportFirmware(sink);
    EXPECT_EQ(sink.text, "");
    EXPECT_EQ(sink.sets, 1);
    // The text has no code: the refusal record says why it is empty.
    FakeTextSink reason;
    mount().refusalReason.reportLastRefusal(reason);
    EXPECT_EQ(reason.text, "the mount did not answer the firmware query in time");
}

TEST(NeedsRefraction, AnswersFromTheModelCodeOfTheLink) {
    const struct {
        const char* modelReply;
        bool expected;
    } cases[] = {{"0120", false}, {"0121", false}, {"0122", false},
                 {"0026", true},  {"0030", true},  {"1234", true}};
    for (const auto& c : cases) {
        DriverRig rig;
        // Scripted before link(), because the model code is read during the link; the query itself
        // later causes no traffic.
        rig.serial->answerNext(":MountInfo#", c.modelReply);
        rig.link();
        EXPECT_EQ(rig.mount->queryNeedsRefraction(), c.expected) << c.modelReply;
        EXPECT_TRUE(rig.serial->calls().empty()) << c.modelReply;
        EXPECT_EQ(rig.mutex->locks, 1);
        EXPECT_EQ(rig.mutex->unlocks, 1);
    }
}

}  // namespace
}  // namespace tolvane
