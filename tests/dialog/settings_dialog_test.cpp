// The settings dialog: filling, enabling, the modal run and the read-back on OK.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tolvane/x2/result_codes.h"
#include "tests/dialog/dialog_rig.h"

namespace tolvane {
namespace {

using testing::described;
using testing::DialogRig;
using testing::DriverRig;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::HeadlessDialog;
using ::testing::IsEmpty;
using testing::messageTexts;
using testing::valueSetByDriver;
using Operation = testing::ExchangeCall::Operation;
using testing::ScriptedReply;

// Runs the settings dialog against a scripted serial peer and checks what the driver shows on
// opening, what holds while the dialog is open and what it reads back on OK. The lambda given to
// runSettings plays the user during the run, and the first argument says whether the dialog ends
// with OK or Cancel. A test that needs a linked mount calls link() first, and replies that differ
// from the usual ones are set before the dialog opens. Several lambdas clear the serial record
// first, so that the later checks see only what was sent after opening. Results are read from the
// exchange's call record, the serial writes, the stored settings and the mount's state.
const std::vector<std::string> UnlinkedEnabling = {
    "setEnabled parkAz 0",
    "setEnabled parkAlt 0",
    "setEnabled pushButton_7 0",
    "setEnabled pushButton_6 0",
    "setEnabled pushButton_2 0",
    "setEnabled pushButton_3 0",
    "setEnabled pushButton_4 0",
    "setEnabled pushButton_5 0",
    "setEnabled lineEdit_utc 0",
    "setEnabled comboBox_dst 0",
    "setEnabled altLimit 0",
    "setEnabled pushButton_8 0",
    "setEnabled meridianFlip 0",
    "setEnabled meridianStop 0",
    "setEnabled merdianDegrees 0",
    "setEnabled pushButton_9 0",
    "setEnabled checkBox_zero_done 0",
    "setEnabled label_promise_zero 0",
    "setEnabled autoDateTime 1",
    "setEnabled checkBox_z 0",
    "setEnabled checkBox_p 0",
    "setEnabled checkBox_gps_good 0",
    "setEnabled checkBox_utc_good 0",
    "setEnabled checkBox_dst_good 0",
    "setEnabled checkBox_zero_good 0",
    "setEnabled pushButtonOK 1",
};

TEST(SettingsDialog, NotLinkedDisablesTheMountAndOnlyStoresTheDateTimeChoice) {
    DialogRig r;
    ASSERT_EQ(r.runSettings(true,
                            [](HeadlessDialog& d) {
                                // Four widgets get input, but only autoDateTime is enabled without
                                // a link; nothing from the other three may reach the mount or its
                                // state.
                                d.tick("autoDateTime", true);
                                d.tick("checkBox_zero_done", true);
                                d.type("lineEdit_utc", "+300");
                                d.choose("comboBox_dst", 2);
                            }),
              result::Ok);

    const auto& exchange = r.settingsDialog().exchange();
    EXPECT_THAT(r.serial().calls(), IsEmpty());
    // The match is exact and ordered, so a widget enabled or disabled additionally, or in another
    // place, fails here. Only autoDateTime and pushButtonOK end up enabled.
    EXPECT_THAT(described(exchange, Operation::SetEnabled), ElementsAreArray(UnlinkedEnabling));
    EXPECT_THAT(described(exchange, Operation::SetText), ElementsAre("setText calculator_concl "));
    EXPECT_THAT(exchange.calls(Operation::GetText), IsEmpty());
    EXPECT_THAT(exchange.messageBoxes(), IsEmpty());
    EXPECT_FALSE(r.mount().zeroPositionDone);
    EXPECT_TRUE(r.mount().autoDateTime);
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ((r.rig.settings->ints[{"Tolvane", "SetDateTimeData"}]), 1);
    EXPECT_EQ(r.rig.mutex->locks, 1);
}

TEST(SettingsDialog, LinkedFillsFromTheMountInOrder) {
    DialogRig r;
    r.link();
    // Opened within a second of the link, the meridian and the limit are the link's readings.
    ASSERT_EQ(r.runSettings(false), result::Ok);
    EXPECT_THAT(r.serial().writes(), ElementsAre(":GPC#", ":GUT#"));
    r.serial().clearRecord();
    r.rig.counter.advanceSeconds(2.0);
    ASSERT_EQ(r.runSettings(false), result::Ok);
    const auto& exchange = r.settingsDialog().exchange();

    // The status, two seconds old, and what a hand controller can change are read afresh.
    EXPECT_THAT(r.serial().writes(), ElementsAre(":GPC#", ":GUT#", ":GLS#", ":GMT#", ":GAL#"));
    const std::vector<std::string> enabling = described(exchange, Operation::SetEnabled);
    EXPECT_THAT(std::vector<std::string>(enabling.begin(), enabling.begin() + 10),
                ElementsAre("setEnabled parkAz 1", "setEnabled parkAlt 1",
                            "setEnabled pushButton_7 1", "setEnabled pushButton_6 1",
                            "setEnabled pushButton_2 1", "setEnabled pushButton_3 1",
                            "setEnabled pushButton_4 1", "setEnabled pushButton_5 1",
                            "setEnabled lineEdit_utc 1", "setEnabled comboBox_dst 1"));
    // The limits keep what the description file says.
    for (const char* untouched : {"altLimit", "pushButton_8", "meridianStop", "meridianFlip",
                                  "merdianDegrees", "pushButton_9"})
        for (const auto& line : enabling)
            EXPECT_EQ(line.find(untouched), std::string::npos) << line;

    EXPECT_THAT(
        described(exchange, Operation::SetDoubleProperty),
        ElementsAre("setDoubleProperty parkAz value 12", "setDoubleProperty parkAlt value 30"));
    EXPECT_THAT(described(exchange, Operation::SetComboIndex),
                ElementsAre("setComboIndex comboBox_dst 1"));
    EXPECT_EQ(exchange.find("lineEdit_utc")->text, "+480");
    EXPECT_EQ(exchange.find("checkBox_dst_good")->checked, 1);
    EXPECT_EQ(exchange.find("checkBox_utc_good")->checked, 1);
    // ":GMT#" 114#: flip at 14 degrees; ":GAL#" +30#.
    EXPECT_EQ(exchange.find("meridianFlip")->checked, 1);
    EXPECT_EQ(exchange.find("meridianStop"), nullptr);
    EXPECT_THAT(
        described(exchange, Operation::SetIntProperty),
        ElementsAre("setIntProperty merdianDegrees value 14", "setIntProperty altLimit value 30"));
    EXPECT_TRUE(exchange.find("checkBox_zero_done")->enabled);
    EXPECT_EQ(exchange.find("checkBox_zero_good")->checked, 0);
    EXPECT_EQ(exchange.find("calculator_concl")->text, "Do Not Slew");
    EXPECT_FALSE(exchange.find("checkBox_gps_good")->enabled);
    EXPECT_TRUE(exchange.find("pushButtonOK")->enabled);
}

// The first digit of the meridian reply picks the box: 0 ticks meridianStop, 1 ticks meridianFlip
// and 2 ticks neither. The digits after it are the degrees, so "014#", "114#" and "214#" all show
// 14. Daylight saving that is on shows as combo index 1, and off as index 2.
TEST(SettingsDialog, OpeningShowsTheMountsDaylightSavingAndMeridianChoice) {
    const struct {
        const char* utcReply;
        const char* meridianReply;
        const char* comboIndex;
        std::vector<std::string> meridianChecked;
    } cases[] = {
        {testing::UtcDstOnReply,
         "014#",
         "setComboIndex comboBox_dst 1",
         {"setChecked meridianStop 1"}},
        {testing::UtcDstOffReply,
         "114#",
         "setComboIndex comboBox_dst 2",
         {"setChecked meridianFlip 1"}},
        {testing::UtcDstOffReply, "214#", "setComboIndex comboBox_dst 2", {}},
    };
    for (const auto& opening : cases) {
        SCOPED_TRACE(std::string(opening.utcReply) + " " + opening.meridianReply);
        DialogRig r;
        // The meridian reply has to be in place before linking, because the link is what reads it.
        // The ":GUT#" reply can still be changed afterwards, since opening the dialog sends that
        // query itself.
        r.link([&](testing::ScriptedSerialPeer& mount) { mount.answer(":GMT#", opening.meridianReply); });
        r.serial().answer(":GUT#", opening.utcReply);
        ASSERT_EQ(r.runSettings(false), result::Ok);
        const auto& exchange = r.settingsDialog().exchange();
        EXPECT_THAT(described(exchange, Operation::SetComboIndex), ElementsAre(opening.comboIndex));
        EXPECT_EQ(exchange.find("checkBox_dst_good")->checked, 1);
        std::vector<std::string> meridianChecked;
        // The leading space ties the match to the start of the widget name, as in "setChecked
        // meridianStop 1".
        for (const auto& line : described(exchange, Operation::SetChecked))
            if (line.find(" meridian") != std::string::npos) meridianChecked.push_back(line);
        EXPECT_THAT(meridianChecked, ElementsAreArray(opening.meridianChecked));
        EXPECT_EQ(exchange.find("merdianDegrees")->intProperties.at("value"), 14);
    }
}

// An offset the mount holds is shown as it is, even outside the range one is
// sent in; left as it is, nothing is sent back at OK.
TEST(SettingsDialog, OpeningShowsTheOffsetTheMountHolds) {
    for (const char* held : {"+840", "-721", "+480"}) {
        SCOPED_TRACE(held);
        DialogRig r;
        r.link();
        // The held offset opens the reply, and its four characters must appear in the field
        // unchanged, sign included.
        r.serial().answer(":GUT#", std::string(held) + "10000000000000#");
        // Clearing the record during the run drops the queries sent at opening, so the check for
        // no writes covers the read-back at OK.
        ASSERT_EQ(r.runSettings(true, [&](HeadlessDialog&) { r.serial().clearRecord(); }),
                  result::Ok);
        const auto& exchange = r.settingsDialog().exchange();
        EXPECT_EQ(exchange.find("lineEdit_utc")->text, held);
        EXPECT_EQ(exchange.find("checkBox_utc_good")->checked, 1);
        EXPECT_EQ(exchange.find("checkBox_dst_good")->checked, 1);
        EXPECT_TRUE(r.serial().writes().empty());
        EXPECT_TRUE(messageTexts(exchange).empty());
    }
}

TEST(SettingsDialog, OpeningWithTheZeroConfirmedEnablesItsBoxAgainAfterThePanel) {
    DialogRig r;
    r.link();
    r.mount().zeroPositionDone = true;
    ASSERT_EQ(r.runSettings(false), result::Ok);
    std::vector<std::string> zeroBox;
    // Collects each enabling call for this box and not just its final state, because the order of
    // disabling and enabling is what is being checked.
    for (const auto& line : described(r.settingsDialog().exchange(), Operation::SetEnabled))
        if (line.find("checkBox_zero_done") != std::string::npos) zeroBox.push_back(line);
    // The panel disables it, then the filling enables it; the first timer disables it again.
    EXPECT_THAT(zeroBox,
                ElementsAre("setEnabled checkBox_zero_done 0", "setEnabled checkBox_zero_done 1"));
}

TEST(SettingsDialog, MountQueriesThatFailLeaveTheirWidgetsAndTheDialogRuns) {
    DialogRig r;
    r.link();
    for (const char* query : {":GPC#", ":GUT#", ":GMT#", ":GAL#"}) r.serial().silence(query);
    ASSERT_EQ(r.runSettings(true), result::Ok);
    const auto& exchange = r.settingsDialog().exchange();

    EXPECT_THAT(described(exchange, Operation::SetComboIndex),
                ElementsAre("setComboIndex comboBox_dst 0"));
    EXPECT_THAT(exchange.calls(Operation::SetDoubleProperty), IsEmpty());
    EXPECT_THAT(exchange.calls(Operation::SetIntProperty), IsEmpty());
    for (const char* unset : {"lineEdit_utc", "checkBox_utc_good", "checkBox_dst_good", "parkAz"})
        EXPECT_FALSE(valueSetByDriver(exchange, unset)) << unset;
    // An untouched field equals the remembered (empty) offset: nothing is sent.
    EXPECT_THAT(exchange.messageBoxes(), IsEmpty());
}

// Between two openings the hand controller turns daylight saving on, moves the
// limit and changes the meridian treatment: the second opening shows it, and a
// choice of "off" at OK is sent, not taken for the mount's old state.
TEST(SettingsDialog, EachOpeningReadsWhatTheHandControllerChanged) {
    DialogRig r;
    r.link([](testing::ScriptedSerialPeer& mount) { mount.answer(":GUT#", testing::UtcDstOffReply); });
    ASSERT_EQ(r.runSettings(false), result::Ok);

    r.serial().answer(":GUT#", testing::UtcDstOnReply);
    r.serial().answer(":GAL#", "+12#");
    r.serial().answer(":GMT#", "007#");
    r.serial().answer(":SDS0#", "1");
    ASSERT_EQ(r.runSettings(true,
                            [&](HeadlessDialog& d) {
                                r.serial().clearRecord();
                                d.choose("comboBox_dst", 2);
                            }),
              result::Ok);
    const auto& exchange = r.settingsDialog().exchange();
    EXPECT_THAT(described(exchange, Operation::SetComboIndex),
                ElementsAre("setComboIndex comboBox_dst 1"));
    EXPECT_EQ(exchange.find("meridianStop")->checked, 1);
    EXPECT_THAT(
        described(exchange, Operation::SetIntProperty),
        ElementsAre("setIntProperty merdianDegrees value 7", "setIntProperty altLimit value 12"));
    EXPECT_THAT(r.serial().writes(), ElementsAre(":SDS0#"));
    EXPECT_EQ(r.mount().controller.state().meridianDegrees, 7);
}

TEST(SettingsDialog, CancelReadsNothingBack) {
    DialogRig r;
    r.link();
    ASSERT_EQ(r.runSettings(false,
                            [&](HeadlessDialog& d) {
                                // From here on any serial traffic would come from the Cancel path,
                                // which must produce none.
                                r.serial().clearRecord();
                                d.tick("autoDateTime", true);
                                d.tick("checkBox_zero_done", true);
                                d.type("lineEdit_utc", "+300");
                                d.choose("comboBox_dst", 2);
                            }),
              result::Ok);
    EXPECT_THAT(r.serial().calls(), IsEmpty());
    EXPECT_THAT(r.rig.settings->intWrites, IsEmpty());
    EXPECT_FALSE(r.mount().autoDateTime);
    EXPECT_FALSE(r.mount().zeroPositionDone);
    EXPECT_THAT(r.settingsDialog().exchange().calls(Operation::GetText), IsEmpty());
    // Only the balance matters: whatever was locked for opening and closing has to be unlocked
    // again on the Cancel path.
    EXPECT_EQ(r.rig.mutex->locks, r.rig.mutex->unlocks);
}

// The text is typed over a mount offset of +480. The sent list holds the commands OK must write,
// and messages the texts it must show; both stay empty when the typed text equals what the mount
// reported.
struct UtcOffsetCase {
    const char* typed;
    std::vector<std::string> sent;
    std::vector<std::string> messages;
};

const char RangeMessage[] = "Error: Valid values for UTC offset are -720 to +780";
const char SignMessage[] = "Error: You must prefix your offset with a + or - sign";
const char ShapeMessage[] =
    "Error: UTC offset must be a sign and whole minutes, for example +480 or -300";

// The rows fix the order of the checks: unchanged text passes silently, then range, sign and shape
// are tested. "480" is in range and so fails on its sign, while "900" fails on range although it
// has no sign either. "+0480" is the same number as +480 but a different text, so it counts as
// changed and fails on its leading zero. Accepted text goes out as typed between ":SG" and "#",
// which is why a "#" inside it must be refused: "+300#:SG+780" would otherwise become two
// commands.
const UtcOffsetCase UtcOffsetCases[] = {
    {"+480", {}, {}},  // as the mount reported it
    {"480", {}, {SignMessage}},
    {"", {}, {SignMessage}},
    {" +300", {}, {SignMessage}},
    {"+781", {}, {RangeMessage}},
    {"-721", {}, {RangeMessage}},
    {"900", {}, {RangeMessage}},  // the range is checked before the sign
    {"+99999999999999999999", {}, {RangeMessage}},
    {"-720", {":SG-720#"}, {}},
    {"+780", {":SG+780#"}, {}},
    {"-300", {":SG-300#"}, {}},
    {"+0", {":SG+0#"}, {}},
    {"+05:30", {}, {ShapeMessage}},
    {"+480#", {}, {ShapeMessage}},
    {"+300#:SG+780", {}, {ShapeMessage}},
    {"+0480", {}, {ShapeMessage}},
    {"+", {}, {ShapeMessage}},
    {"-3 0", {}, {ShapeMessage}},
};

TEST(SettingsDialog, UtcOffsetIsSentOnlyWhenChangedInRangeSignedAndWholeMinutes) {
    for (const UtcOffsetCase& offsetCase : UtcOffsetCases) {
        SCOPED_TRACE(std::string("typed \"") + offsetCase.typed + "\"");
        DialogRig r;
        r.link();
        // Only the expected commands get an answer, and "1" is the reply that means the mount took
        // the change.
        for (const auto& command : offsetCase.sent) r.serial().answer(command, "1");
        ASSERT_EQ(r.runSettings(true,
                                [&](HeadlessDialog& d) {
                                    // The opening queries are dropped so that the writes compared
                                    // below are just the offset command, if there is one.
                                    r.serial().clearRecord();
                                    d.type("lineEdit_utc", offsetCase.typed);
                                }),
                  result::Ok);
        EXPECT_THAT(r.serial().writes(), ElementsAreArray(offsetCase.sent));
        EXPECT_THAT(messageTexts(r.settingsDialog().exchange()),
                    ElementsAreArray(offsetCase.messages));
        // The rest of the read-back still runs.
        EXPECT_EQ(r.rig.settings->intWrites.size(), 1u);
    }
}

// The chosen value is the combo index at OK: 1 for on, 2 for off, 0 for no choice. Nothing is sent
// for 0 or for a choice the mount already holds. With the mount on and 2 chosen, ":SDS0#" goes
// out; with the mount's flag unknown, either choice is sent because there is nothing to compare it
// with.
struct DaylightSavingCase {
    const char* name;
    const char* reply;  // of ":GUT#"; null: the query fails
    int chosen;
    std::vector<std::string> sent;
};

const DaylightSavingCase DaylightSavingCases[] = {
    {"on, left on", testing::UtcDstOnReply, 1, {}},
    {"on, chosen off", testing::UtcDstOnReply, 2, {":SDS0#"}},
    {"on, not read", testing::UtcDstOnReply, 0, {}},
    {"off, chosen on", testing::UtcDstOffReply, 1, {":SDS1#"}},
    {"off, left off", testing::UtcDstOffReply, 2, {}},
    {"unknown, chosen on", nullptr, 1, {":SDS1#"}},
    {"unknown, chosen off", nullptr, 2, {":SDS0#"}},
    {"unknown, left", nullptr, 0, {}},
};

TEST(SettingsDialog, DaylightSavingIsSentAtOkOnlyWhenTheChoiceDiffersFromTheMount) {
    for (const DaylightSavingCase& dstCase : DaylightSavingCases) {
        SCOPED_TRACE(dstCase.name);
        DialogRig r;
        r.link();
        if (dstCase.reply != nullptr) {
            r.serial().answer(":GUT#", dstCase.reply);
        } else {
            r.serial().silence(":GUT#");
        }
        // Both commands are answered in every case, so an unwanted one shows up as an extra write
        // and not as a failed command.
        r.serial().answer(":SDS0#", "1");
        r.serial().answer(":SDS1#", "1");
        ASSERT_EQ(r.runSettings(true,
                                [&](HeadlessDialog& d) {
                                    r.serial().clearRecord();
                                    d.choose("comboBox_dst", dstCase.chosen);
                                }),
                  result::Ok);
        EXPECT_THAT(r.serial().writes(), ElementsAreArray(dstCase.sent));
    }
}

// A change the mount did not take is shown; the rest of OK still happens, and
// the host hears 0: the dialog ran.
TEST(SettingsDialog, OkShowsWhatTheMountDidNotTakeAndReturnsZero) {
    // A command left unanswered appears as 3 in the message and a "0" reply as 1, while "1" shows
    // nothing.
    const struct {
        const char* name;
        ScriptedReply offset;
        ScriptedReply daylightSaving;
        std::vector<std::string> messages;
    } cases[] = {
        {"both taken", {"1"}, {"1"}, {}},
        {"offset not answered", {""}, {"1"}, {"Error setting UTC offset : 3"}},
        {"daylight saving refused", {"1"}, {"0"}, {"Error setting DST on mount : 1"}},
        {"both refused",
         {"0"},
         {"0"},
         {"Error setting UTC offset : 1", "Error setting DST on mount : 1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DialogRig r;
        r.link();
        r.serial().answer(":SG-300#", c.offset);
        r.serial().answer(":SDS0#", c.daylightSaving);
        EXPECT_EQ(r.runSettings(true,
                                [&](HeadlessDialog& d) {
                                    r.serial().clearRecord();
                                    d.type("lineEdit_utc", "-300");
                                    d.choose("comboBox_dst", 2);
                                    d.tick("autoDateTime", true);
                                }),
                  result::Ok);
        // Both writes are expected in every case, offset first: a failed offset must not keep the
        // daylight-saving choice from being sent.
        EXPECT_THAT(r.serial().writes(), ElementsAre(":SG-300#", ":SDS0#"));
        std::vector<std::string> shown;
        for (const auto& box : r.settingsDialog().exchange().messageBoxes()) {
            EXPECT_EQ(box.title, "Error");
            shown.push_back(box.text);
        }
        // Comparing whole lists also fixes the order of the boxes, which follows the order of the
        // commands.
        EXPECT_EQ(shown, c.messages);
        // The automatic choice is stored even when both mount commands failed, since it does not
        // depend on their outcome.
        EXPECT_EQ((r.rig.settings->ints[{"Tolvane", "SetDateTimeData"}]), 1);
        EXPECT_TRUE(r.mount().autoDateTime);
    }
}

// The driver counts any stored value but 0 as on; Cancel leaves that as it was.
TEST(SettingsDialog, CancelLeavesTheAutomaticPushAsItWas) {
    // The value 2 is the telling one: the driver counts it as on, but while the dialog is open
    // only a stored 1 counts, as a later test here shows.
    for (const int stored : {0, 1, 2}) {
        SCOPED_TRACE(stored);
        DialogRig r;
        r.rig.settings->ints[{"Tolvane", "SetDateTimeData"}] = stored;
        // The flag is set by hand from the stored value, so that it matches the driver's own
        // reading before the dialog opens.
        r.mount().autoDateTime = stored != 0;
        ASSERT_EQ(r.runSettings(false, [](HeadlessDialog& d) { d.tick("autoDateTime", false); }),
                  result::Ok);
        // With 2 stored the flag must be true again after Cancel, and the stored 2 must not turn
        // into 1 or 0.
        EXPECT_EQ(r.mount().autoDateTime, stored != 0);
        EXPECT_EQ((r.rig.settings->ints[{"Tolvane", "SetDateTimeData"}]), stored);
    }
}

TEST(SettingsDialog, ZeroConfirmationIsSetAtOkAndNeverCleared) {
    DialogRig r;
    r.link();
    ASSERT_EQ(r.runSettings(true, [](HeadlessDialog& d) { d.tick("checkBox_zero_done", true); }),
              result::Ok);
    EXPECT_TRUE(r.mount().zeroPositionDone);

    // The second run uses the same rig, so the confirmation made by the first OK is still held
    // when this dialog opens.
    ASSERT_EQ(r.runSettings(true,
                            [](HeadlessDialog& d) {
                                // Opened with the zero confirmed: the box shows it.
                                EXPECT_EQ(d.exchange().find("checkBox_zero_good")->checked, 1);
                                // Unticking has no effect at OK: the read-back can set the
                                // confirmation but not withdraw it.
                                d.tick("checkBox_zero_done", false);
                            }),
              result::Ok);
    EXPECT_TRUE(r.mount().zeroPositionDone);
}

TEST(SettingsDialog, OnlyAStoredOneCountsAsOnAndOkStoresOneOrZero) {
    // Pairs what was stored before with the box at OK, the mount's flag during the run and the
    // value stored afterwards. In {2, true, false, 1} the box is handed 2, the flag is off while
    // the dialog is open, and the tick then stores 1, so the 2 does not survive OK.
    struct StoredCase {
        int stored;
        bool ticked;
        bool onWhileOpen;
        int storedAfter;
    };
    const StoredCase cases[] = {
        {0, true, false, 1}, {1, false, true, 0}, {2, true, false, 1}, {2, false, false, 0}};
    for (const StoredCase& storedCase : cases) {
        SCOPED_TRACE(storedCase.stored);
        DialogRig r;
        r.rig.settings->ints[{"Tolvane", "SetDateTimeData"}] = storedCase.stored;
        // Starts as the opposite of the expected value, so the check after the run fails if the
        // lambda was never called.
        bool onWhileOpen = !storedCase.onWhileOpen;
        ASSERT_EQ(r.runSettings(true,
                                [&](HeadlessDialog& d) {
                                    onWhileOpen = r.mount().autoDateTime;
                                    // The stored value is handed to the box unchanged.
                                    EXPECT_THAT(described(d.exchange(), Operation::SetChecked),
                                                ElementsAre("setChecked autoDateTime " +
                                                            std::to_string(storedCase.stored)));
                                    d.tick("autoDateTime", storedCase.ticked);
                                }),
                  result::Ok);
        EXPECT_EQ(onWhileOpen, storedCase.onWhileOpen);
        EXPECT_EQ((r.rig.settings->ints[{"Tolvane", "SetDateTimeData"}]), storedCase.storedAfter);
        // After OK the flag follows the box, whatever had been stored before.
        EXPECT_EQ(r.mount().autoDateTime, storedCase.ticked);
    }
}

TEST(SettingsDialog, WithoutSettingsStoreTheChoiceStillFollowsTheBox) {
    // The pointer to member names the one option to switch off, which leaves the driver with no
    // settings store.
    DialogRig r(DriverRig::without(&DriverRig::Options::withSettings));
    ASSERT_EQ(r.runSettings(true, [](HeadlessDialog& d) { d.tick("autoDateTime", true); }),
              result::Ok);
    // The tick has to reach the mount's flag directly, since there is no stored value it could be
    // read back from.
    EXPECT_TRUE(r.mount().autoDateTime);
}

TEST(SettingsDialog, OpeningClearsAStuckConfirmationFlag) {
    DialogRig r;
    r.mount().confirmationOpen = true;
    // Starts as true, so only a flag cleared before the user's part of the run makes the check
    // pass.
    bool flagWhileOpen = true;
    ASSERT_EQ(
        r.runSettings(false, [&](HeadlessDialog&) { flagWhileOpen = r.mount().confirmationOpen; }),
        result::Ok);
    EXPECT_FALSE(flagWhileOpen);
}

}  // namespace
}  // namespace tolvane
