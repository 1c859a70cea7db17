// The settings dialog's events: confirmation, action on the wire, error message.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tolvane/x2/result_codes.h"
#include "tests/dialog/dialog_rig.h"
#include "tests/support/mount_replies.h"
#include "tests/support/preset_state.h"

namespace tolvane {
namespace {

using testing::DialogRig;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::HeadlessDialog;
using testing::HeadlessExchange;
using ::testing::IsEmpty;
using testing::messageTexts;
using testing::ScriptedDialog;

// Compared character for character with the text the driver puts in the dialog, both spaces after
// the question mark included. The site row of EventCases and the GPS state 2 case further down
// share it, so a freshly linked rig has to report a valid GPS for that row to match.
const char SiteQuestionGpsValid[] =
    "Are you sure you want to send the location from TheSky to the mount?  This will overwrite "
    "the GPS that was acquired.";

// One button with its question, its traffic and its failure. Five tests walk the same rows:
// confirmed, failed, refused, dialog unavailable and declined. A new row therefore has to hold for
// all five, not just for the successful press.
struct EventCase {
    const char* event;
    const char* question;
    // Null when the action reads no widget; EventRig checks for that before calling it.
    std::function<void(HeadlessExchange&)> userSets;  // the widgets the action reads
    // The complete traffic of a successful action, in order. It serves twice: EventRig scripts the
    // replies from it, and the tests compare the recorded writes with it, so an extra or reordered
    // command fails the row.
    std::vector<std::string> wire;
    // Must be spelled exactly as in wire, because the refusal test looks it up there to find where
    // the traffic has to stop.
    const char* failingCommand;  // silenced for the failure
    // One digit, and the same digit that ends errorMessage: the refusal test replaces exactly one
    // character of the message with "1".
    int failureCode;
    const char* errorMessage;
};

// Angles travel as hundredths of an arcsecond, 360000 to the degree. Latitude 45.5 gives 45.5 *
// 360000 = 16380000, and longitude 71.25 gives 25650000 with its sign turned. The straight-up row
// sends 90 degrees the same way, as 32400000.
const EventCase EventCases[] = {
    {"on_pushButton_7_clicked",
     SiteQuestionGpsValid,
     nullptr,
     // Facade latitude 45.5, longitude 71.25 west: the mount gets east positive.
     {":SLA+16380000#", ":SLO-25650000#", ":GLS#"},
     ":SLA+16380000#",
     1,
     "Error setting location: 1"},
    {"on_pushButton_6_clicked",
     "Are you sure you want to send the time, timezone, UTC offset, and date from TheSky to the "
     "mount ?",
     nullptr,
     {":SDS1#", ":SG+60#", ":SUT0730555200000#"},
     ":SDS1#",
     3,
     "Error setting DST on mount : 3"},
    {"on_pushButton_2_clicked",
     "Are you sure you want to set the park position ?",
     [](HeadlessExchange& e) {
         // The azimuth widget holds hours and the altitude widget degrees. 12 hours are 180
         // degrees, so 180 * 360000 = 64800000, padded to nine digits in ":SPA064800000#"; 30
         // degrees give 10800000, which fills the eight digits of ":SPH10800000#".
         e.widget("parkAz").doubleProperties["value"] = 12.0;
         e.widget("parkAlt").doubleProperties["value"] = 30.0;
     },
     {":SPA064800000#", ":SPH10800000#"},
     ":SPA064800000#",
     3,
     "Error setting park position : 3"},
    {"on_pushButton_3_clicked",
     "Are you sure you want to go to zero position ?",
     nullptr,
     {":MH#"},
     ":MH#",
     3,
     "Error going to zero/home position : 3"},
    {"on_pushButton_4_clicked",
     "Are you sure you want to search for mechanical zero position ?",
     nullptr,
     {":MSH#"},
     ":MSH#",
     3,
     "Error searching mechanical zero/home position : 3"},
    {"on_pushButton_5_clicked",
     "Are you sure you want to move the mount to point straight up and take flats ?",
     nullptr,
     {":Sa+32400000#", ":Sz000000000#", ":MSS#", ":ST0#"},
     ":MSS#",
     3,
     "Error going to straight-up position to take flats : 3"},
    {"on_pushButton_8_clicked",
     "Are you sure you want to set the altitude limit ?",
     [](HeadlessExchange& e) { e.widget("altLimit").intProperties["value"] = 10; },
     {":SAL+10#"},
     ":SAL+10#",
     3,
     "Error setting altitude limit : 3"},
    {"on_pushButton_9_clicked",
     "Are you sure you want to set both the meridian treatment (flip vs stop) AND set the "
     "degrees past meridian ?",
     [](HeadlessExchange& e) {
         // The first digit of ":SMT105#" is the treatment, 1 for flip and 0 for stop; the two
         // after it are the degrees, so 5 is sent as "05".
         e.widget("meridianFlip").checked = 1;
         e.widget("merdianDegrees").intProperties["value"] = 5;
     },
     {":SMT105#"},
     ":SMT105#",
     3,
     "Error setting meridian treatment : 3"},
};

// A linked driver whose mount answers 1 to every command of the action.
struct EventRig {
    // Links first, then scripts the accepting replies, so a test that wants a failure changes a
    // single command afterwards and leaves the rest of the action working.
    explicit EventRig(const EventCase& eventCase) {
        r.link();
        // The status query is left out because its reply is a whole status string; a bare "1"
        // would not be one. The site row relies on the reply that linking has already set up.
        for (const auto& command : eventCase.wire)
            if (command != ":GLS#") r.serial().answer(command, "1");
        // Calling an empty std::function throws std::bad_function_call, and most rows have no
        // widgets to fill.
        if (eventCase.userSets) eventCase.userSets(settings);
    }
    // Goes straight to the dialog layer, so a test sees the result code and can inspect the
    // widgets in settings without running a settings dialog.
    int dispatch(const char* event) { return r.dispatchEvent(&settings, event); }

    DialogRig r;
    HeadlessExchange settings;  // the settings dialog's widgets
};

// The success path of every row. Besides the question and the traffic it checks what has to be
// left behind: no message box, and the confirmation flag down again, since later events are
// dropped while it is up.
TEST(DialogEvents, EachButtonAsksItsQuestionThenActsOnTheMount) {
    for (const EventCase& eventCase : EventCases) {
        SCOPED_TRACE(eventCase.event);
        EventRig e(eventCase);
        // Scripted before the dispatch because the confirmation opens and closes inside that one
        // call.
        e.r.answerConfirmation(true);
        EXPECT_EQ(e.dispatch(eventCase.event), result::Ok);
        // An assertion, since the next statement dereferences the result. It ends the whole test,
        // so the remaining rows are not tried after such a failure.
        ASSERT_NE(e.r.gui.last(testing::ConfirmationFile), nullptr);
        EXPECT_EQ(e.r.gui.last(testing::ConfirmationFile)->exchange().find("messageText")->text,
                  eventCase.question);
        EXPECT_THAT(e.r.serial().writes(), ElementsAreArray(eventCase.wire));
        EXPECT_THAT(e.settings.messageBoxes(), IsEmpty());
        EXPECT_FALSE(e.r.mount().confirmationOpen);
    }
}

// A failed command has to surface in two places that agree: the returned code, and one message box
// whose text ends in the same number.
TEST(DialogEvents, EachFailedActionShowsItsMessageAndReturnsTheCode) {
    for (const EventCase& eventCase : EventCases) {
        SCOPED_TRACE(eventCase.event);
        EventRig e(eventCase);
        // A starts-with check that picks out the site row. Its expected code is 1, which comes
        // from a refusal, while the other rows expect the 3 that follows from silence. Either
        // script replaces the "1" given by the EventRig constructor, so it has to come after it.
        if (std::string(eventCase.failingCommand).rfind(":SLA", 0) == 0) {
            e.r.serial().answer(eventCase.failingCommand, "0");  // the mount refuses the site
        } else {
            e.r.serial().silence(eventCase.failingCommand);
        }
        e.r.answerConfirmation(true);
        EXPECT_EQ(e.dispatch(eventCase.event), eventCase.failureCode);
        // messageTexts joins title and text with a colon, so the "Error: " in front is the title
        // of the box and not part of the driver's message.
        EXPECT_THAT(messageTexts(e.settings),
                    ElementsAre(std::string("Error: ") + eventCase.errorMessage));
    }
}

// A "0" is the mount's refusal, whatever the action: its message, with Refused.
TEST(DialogEvents, EachActionTheMountRefusesShowsItsMessage) {
    // Runs the rows again with a refusal in place of silence, so the code changes to Refused while
    // the wording stays.
    for (const EventCase& eventCase : EventCases) {
        SCOPED_TRACE(eventCase.event);
        EventRig e(eventCase);
        e.r.serial().answer(eventCase.failingCommand, "0");
        e.r.answerConfirmation(true);
        EXPECT_EQ(e.dispatch(eventCase.event), result::Refused);
        std::string message = eventCase.errorMessage;
        // Searches from the end, so the trailing code is hit even if the same digit stood earlier
        // in the text. "Error setting altitude limit : 3" becomes "Error setting altitude limit :
        // 1"; the site message already ends in 1 and stays as it is.
        const std::size_t code = message.rfind(std::to_string(eventCase.failureCode));
        message.replace(code, 1, "1");
        EXPECT_THAT(messageTexts(e.settings), ElementsAre("Error: " + message));
        const auto& wire = eventCase.wire;
        // The expected traffic runs up to and including the refused command, hence the + 1. In the
        // straight-up row ":MSS#" is third of four, so three commands are expected and ":ST0#"
        // must not follow.
        const auto refused = std::find(wire.begin(), wire.end(), eventCase.failingCommand);
        EXPECT_EQ(e.r.serial().writes(), std::vector<std::string>(wire.begin(), refused + 1))
            << "nothing after the refused command";
    }
}

// The mount keeps its old longitude: the site was not pushed.
TEST(DialogEvents, ARefusedLongitudeFailsTheSitePush) {
    // EventCases makes the site push fail at its latitude. Here the latitude is accepted and the
    // second command is refused, which has to give the same code and the same message; half a site
    // is not a success.
    DialogRig r;
    r.link();
    r.serial().answer(":SLA+16380000#", "1");
    r.serial().answer(":SLO-25650000#", "0");
    r.answerConfirmation(true);
    HeadlessExchange settings;
    EXPECT_EQ(r.dispatchEvent(&settings, "on_pushButton_7_clicked"), result::Refused);
    EXPECT_THAT(messageTexts(settings), ElementsAre("Error: Error setting location: 1"));
}

// When the question cannot be asked, the action is dropped quietly: the event returns Ok, shows no
// error and sends nothing. The dialog's own failure code stops at this level, although
// askConfirmation returns it to its caller.
TEST(DialogEvents, UnavailableConfirmationDoesNothing) {
    for (const EventCase& eventCase : EventCases) {
        SCOPED_TRACE(eventCase.event);
        for (bool loadFails : {false, true}) {
            EventRig e(eventCase);
            ScriptedDialog broken;
            broken.okPressed = true;  // a failed dialog's OK is no confirmation
            // One stage fails at a time. With loadFails the load returns 8 and the run would
            // succeed; otherwise the load succeeds and the run returns 4. Both have to end alike,
            // with the flag down and the loader given back.
            broken.loadResult = loadFails ? 8 : 0;
            broken.runResult = loadFails ? 0 : 4;
            e.r.gui.script(testing::ConfirmationFile, broken);
            EXPECT_EQ(e.dispatch(eventCase.event), result::Ok);
            EXPECT_THAT(e.r.serial().writes(), IsEmpty());
            EXPECT_THAT(e.settings.messageBoxes(), IsEmpty());
            EXPECT_FALSE(e.r.mount().confirmationOpen);
            EXPECT_EQ(e.r.gui.loadersOutstanding(), 0);
        }
    }
}

// Cancel is an ordinary outcome, so the result is Ok and there is no message. Rows that fill
// widgets show that entered values alone send nothing.
TEST(DialogEvents, DeclinedConfirmationSendsNothing) {
    for (const EventCase& eventCase : EventCases) {
        SCOPED_TRACE(eventCase.event);
        EventRig e(eventCase);
        e.r.answerConfirmation(false);
        EXPECT_EQ(e.dispatch(eventCase.event), result::Ok);
        EXPECT_THAT(e.r.serial().writes(), IsEmpty());
        EXPECT_THAT(e.settings.messageBoxes(), IsEmpty());
    }
}

// The link is checked before the event name: "on_something_else" gives NotLinked here, whereas a
// linked driver answers Ok to a name it does not know. Nothing may be touched on the way, neither
// a loader, nor a widget, nor the serial line.
TEST(DialogEvents, NotLinkedRefusesEveryEventSilently) {
    DialogRig r;
    HeadlessExchange settings;
    for (const char* event :
         {"on_pushButton_2_clicked", "on_pushButton_7_clicked", "on_timer", "on_something_else"})
        EXPECT_EQ(r.dispatchEvent(&settings, event), result::NotLinked) << event;
    EXPECT_EQ(r.gui.loadersMade(), 0);
    EXPECT_THAT(settings.calls(), IsEmpty());
    EXPECT_THAT(r.serial().calls(), IsEmpty());
}

// Names are matched whole and case-sensitively. A trailing space, capitals or an empty name make
// an unknown event, which counts as handled with Ok because the host also raises events the driver
// has no use for.
TEST(DialogEvents, UnknownEventsAreIgnored) {
    DialogRig r;
    r.link();
    HeadlessExchange settings;
    for (const char* event :
         {"on_pushButton_1_clicked", "on_timer ", "ON_TIMER", "", "on_pushButtonOK_clicked"})
        EXPECT_EQ(r.dispatchEvent(&settings, event), result::Ok) << event;
    // A null name takes the same path as an unknown one and must not be read as a string.
    EXPECT_EQ(r.dispatchEvent(&settings, nullptr), result::Ok);
    EXPECT_EQ(r.gui.loadersMade(), 0);
    EXPECT_THAT(r.serial().calls(), IsEmpty());
}

// The wording depends on the GPS state held by the controller. State 5 stands for a value outside
// 0 to 2 and gets the same text as state 1, so an unexpected state warns that the site may be
// overwritten and does not claim that the GPS is absent.
TEST(DialogEvents, SiteQuestionFollowsTheGpsState) {
    const struct {
        int gpsState;
        const char* question;
    } cases[] = {
        {0,
         "Are you sure you want to send the location from TheSky to the mount?  Seems your GPS "
         "is absent or not working so be sure this lat/long is accurate."},
        {1,
         "Are you sure you want to send the location from TheSky to the mount?  If the GPS "
         "gets acquired, this will be overwritten."},
        {2, SiteQuestionGpsValid},
        {5,
         "Are you sure you want to send the location from TheSky to the mount?  If the GPS "
         "gets acquired, this will be overwritten."},
    };
    for (const auto& gpsCase : cases) {
        SCOPED_TRACE(gpsCase.gpsState);
        DialogRig r;
        r.link();
        tolvane::testing::presetState(r.mount().controller).gpsState = gpsCase.gpsState;
        // Declining is enough, because the question has been written into the dialog by then and
        // no site replies need scripting.
        r.answerConfirmation(false);
        HeadlessExchange settings;
        r.dispatchEvent(&settings, "on_pushButton_7_clicked");
        EXPECT_EQ(r.gui.last(testing::ConfirmationFile)->exchange().find("messageText")->text,
                  gpsCase.question);
    }
}

// One way for the time push to end. The push has three commands, daylight saving, UTC offset, then
// date and time, and each message also tells the user which of the earlier ones took effect.
struct TimePushCase {
    const char* name;
    // Runs after the accepting replies are scripted, so it overrides just the step that is to
    // fail.
    std::function<void(DialogRig&)> arrange;
    // Ends with the failing command. It is empty when the host's clock fails, since that is asked
    // before anything is sent.
    std::vector<std::string> wire;
    int result;
    const char* message;  // null: none
};

// Codes come from where the push broke: the host's 17 is passed on unchanged, silence or an empty
// reply gives 3, and a "0" from the mount gives 1.
const TimePushCase TimePushCases[] = {
    {"all steps", [](DialogRig&) {}, {":SDS1#", ":SG+60#", ":SUT0730555200000#"}, 0, nullptr},
    {"host clock fails",
     [](DialogRig& r) { r.rig.facade->localDateTimeResult = 17; },
     {},
     17,
     "Error calculating DST from TheSky : 17"},
    {"daylight saving fails",
     [](DialogRig& r) { r.serial().silence(":SDS1#"); },
     {":SDS1#"},
     3,
     "Error setting DST on mount : 3"},
    {"UTC offset fails",
     [](DialogRig& r) {
         // Minus five hours are -5 * 60 = -300 minutes, which selects ":SG-300#". The empty reply
         // scripted for it has to end like silence, with code 3.
         r.rig.facade->zoneHours = -5.0;
         r.serial().answer(":SG-300#", testing::ScriptedReply{"", 0, 0});
     },
     {":SDS1#", ":SG-300#"},
     3,
     "Error setting UTC offset : 3.  DST was set successfully."},
    {"date and time refused",
     [](DialogRig& r) { r.serial().answer(":SUT0730555200000#", "0"); },
     {":SDS1#", ":SG+60#", ":SUT0730555200000#"},
     1,
     "Error setting date/time on mount : 1.  Both UTC offset and DST were indeed successfully "
     "set."},
};

// Runs each row through the real button event and checks code, traffic and message together. A
// push that went on after a failure would show up as extra commands.
TEST(DialogEvents, TimePushStopsAtTheFirstFailingStepWithItsMessage) {
    for (const TimePushCase& pushCase : TimePushCases) {
        SCOPED_TRACE(pushCase.name);
        DialogRig r;
        r.link();
        // Both offsets get an accepting reply, so a row may change the time zone without scripting
        // the rest of the push again.
        for (const char* command : {":SDS1#", ":SG+60#", ":SG-300#", ":SUT0730555200000#"})
            r.serial().answer(command, "1");
        pushCase.arrange(r);
        r.answerConfirmation(true);
        HeadlessExchange settings;
        EXPECT_EQ(r.dispatchEvent(&settings, "on_pushButton_6_clicked"),
                  pushCase.result);
        EXPECT_THAT(r.serial().writes(), ElementsAreArray(pushCase.wire));
        if (pushCase.message != nullptr) {
            EXPECT_THAT(messageTexts(settings),
                        ElementsAre(std::string("Error: ") + pushCase.message));
        } else {
            EXPECT_THAT(settings.messageBoxes(), IsEmpty());
        }
        // The host's clock failing says nothing about the mount's link.
        EXPECT_TRUE(r.mount().guard.linked());
    }
}

// Follows the host's values to the wire. The offset is hours times 60 with a sign: 5.5 becomes
// "+330", and zero is written "+00". An indicator of 1 switches daylight saving on; 0 and 2 both
// send ":SDS0#".
TEST(DialogEvents, TimePushAsksTheHostInOrderAndFormatsTheOffset) {
    const struct {
        double zoneHours;
        int daylightSaving;
        const char* dstCommand;
        const char* offsetCommand;
    } cases[] = {{8.0, 1, ":SDS1#", ":SG+480#"},
                 {0.0, 0, ":SDS0#", ":SG+00#"},
                 {-5.0, 2, ":SDS0#", ":SG-300#"},
                 {5.5, 1, ":SDS1#", ":SG+330#"}};
    for (const auto& zoneCase : cases) {
        SCOPED_TRACE(zoneCase.offsetCommand);
        DialogRig r;
        r.link();
        r.rig.facade->zoneHours = zoneCase.zoneHours;
        r.rig.facade->daylightSavingIndicator = zoneCase.daylightSaving;
        // The Julian date of the J2000 epoch. The time sent counts from there, so this date gives
        // thirteen zeros and fixes the starting point of the scale.
        r.rig.facade->julian = 2451545.0;
        for (const char* command :
             {zoneCase.dstCommand, zoneCase.offsetCommand, ":SUT0000000000000#"})
            r.serial().answer(command, "1");
        r.answerConfirmation(true);
        HeadlessExchange settings;
        EXPECT_EQ(r.dispatchEvent(&settings, "on_pushButton_6_clicked"), result::Ok);
        EXPECT_THAT(r.serial().writes(),
                    ElementsAre(zoneCase.dstCommand, zoneCase.offsetCommand, ":SUT0000000000000#"));
        // Each value is asked for once. Local time comes first because the daylight saving command
        // depends on it.
        EXPECT_THAT(r.rig.facade->queries, ElementsAre("localDateTime", "timeZone", "julianDate"));
    }
}

// The host is asked for longitude first, but latitude is sent first. 45.123456 * 360000 =
// 16244444.16 goes out as 16244444, and -33.3 turns positive as 11988000, because the facade
// counts west as positive and the mount counts east.
TEST(DialogEvents, SitePushAsksLongitudeThenLatitudeAndSendsTheNearestUnits) {
    DialogRig r;
    r.link();
    r.rig.facade->siteLatitude = 45.123456;
    r.rig.facade->siteLongitude = -33.3;
    r.serial().answer(":SLA+16244444#", "1");
    r.serial().answer(":SLO+11988000#", "1");
    r.answerConfirmation(true);
    HeadlessExchange settings;
    EXPECT_EQ(r.dispatchEvent(&settings, "on_pushButton_7_clicked"), result::Ok);
    EXPECT_THAT(r.serial().writes(), ElementsAre(":SLA+16244444#", ":SLO+11988000#", ":GLS#"));
    EXPECT_THAT(r.rig.facade->queries, ElementsAre("longitude", "latitude"));
}

// Such values cannot be turned into the command's integer, so they have to be caught as doubles.
// NaN is the awkward one: every ordering comparison with it is false, so a check that looks just
// for "too large" or "too small" lets it through.
TEST(DialogEvents, SitePushRefusesAFacadeSiteOutsideTheSky) {
    const struct {
        double latitude;
        double longitude;
    } cases[] = {{1e300, 71.25}, {45.5, -1e300}, {std::nan(""), 71.25}};
    for (const auto& site : cases) {
        SCOPED_TRACE(::testing::PrintToString(site.latitude) + " " +
                     ::testing::PrintToString(site.longitude));
        DialogRig r;
        r.link();
        r.rig.facade->siteLatitude = site.latitude;
        r.rig.facade->siteLongitude = site.longitude;
        r.answerConfirmation(true);
        HeadlessExchange settings;
        EXPECT_EQ(r.dispatchEvent(&settings, "on_pushButton_7_clicked"),
                  result::Refused);
        // The second site has a good latitude and a bad longitude, and still nothing is sent: both
        // values are checked before the first command. The outcome looks the same to the user as a
        // refusal by the mount.
        EXPECT_THAT(r.serial().writes(), IsEmpty());
        EXPECT_THAT(messageTexts(settings), ElementsAre("Error: Error setting location: 1"));
    }
}

// Stop wins when both choices are checked. With neither checked there is nothing to set, which is
// no error: the result is Ok, without traffic or message.
TEST(DialogEvents, MeridianTreatmentFollowsTheCheckedChoice) {
    const struct {
        bool stop;
        bool flip;
        std::vector<std::string> wire;
    } cases[] = {{true, false, {":SMT010#"}},
                 {false, true, {":SMT110#"}},
                 {true, true, {":SMT010#"}},
                 {false, false, {}}};
    for (const auto& choice : cases) {
        SCOPED_TRACE(::testing::PrintToString(choice.wire));
        DialogRig r;
        r.link();
        r.serial().answer(":SMT010#", "1");
        r.serial().answer(":SMT110#", "1");
        // Differs from the 10 entered in the widget, so the final check can tell an updated value
        // from an untouched one: 14 must survive when no command was sent.
        tolvane::testing::presetState(r.mount().controller).meridianDegrees = 14;
        r.answerConfirmation(true);
        HeadlessExchange settings;
        settings.widget("meridianStop").checked = choice.stop ? 1 : 0;
        settings.widget("meridianFlip").checked = choice.flip ? 1 : 0;
        settings.widget("merdianDegrees").intProperties["value"] = 10;
        EXPECT_EQ(r.dispatchEvent(&settings, "on_pushButton_9_clicked"), result::Ok);
        EXPECT_THAT(r.serial().writes(), ElementsAreArray(choice.wire));
        EXPECT_THAT(settings.messageBoxes(), IsEmpty());
        EXPECT_EQ(r.mount().controller.state().meridianDegrees, choice.wire.empty() ? 14 : 10);
    }
}

// The zero counts as confirmed once the panel's status reads show the search
// under way and then stopped at the zero position, not when the mount takes it.
TEST(DialogEvents, OnlyAMechanicalZeroSearchSeenToEndAtTheZeroConfirmsIt) {
    const struct {
        const char* event;
        const char* command;
        const char* reply;  // null: no answer
        std::string states;  // the system state of each timer's status read
        bool zeroDone;
    } cases[] = {{"on_pushButton_4_clicked", ":MSH#", "1", "227", true},
                 {"on_pushButton_4_clicked", ":MSH#", "1", "2", false},    // still searching
                 {"on_pushButton_4_clicked", ":MSH#", "1", "777", false},  // ignored: never slewed
                 {"on_pushButton_4_clicked", ":MSH#", "1", "20", false},   // stopped elsewhere
                 {"on_pushButton_4_clicked", ":MSH#", nullptr, "27", false},
                 {"on_pushButton_4_clicked", ":MSH#", "0", "27", false},
                 {"on_pushButton_3_clicked", ":MH#", "1", "27", false}};
    for (const auto& zeroCase : cases) {
        SCOPED_TRACE(std::string(zeroCase.event) + " " +
                     (zeroCase.reply ? zeroCase.reply : "silent") + " " + zeroCase.states);
        DialogRig r;
        r.link();
        // Without a scripted reply the command goes unanswered, which is how the null row plays a
        // silent mount.
        if (zeroCase.reply != nullptr) r.serial().answer(zeroCase.command, zeroCase.reply);
        r.answerConfirmation(true);
        HeadlessExchange settings;
        r.dispatchEvent(&settings, zeroCase.event);
        EXPECT_FALSE(r.mount().zeroPositionDone) << "taken is not found";

        // Each timer refresh reads the status and shows what it found.
        for (const char state : zeroCase.states) {
            // Scripted anew before each timer event, so every refresh sees the next character as
            // the system state.
            r.serial().answer(":GLS#", tolvane::testing::statusReply(state));
            EXPECT_EQ(r.dispatchEvent(&settings, "on_timer"), result::Ok);
        }
        EXPECT_EQ(r.mount().zeroPositionDone, zeroCase.zeroDone);
        EXPECT_EQ(settings.find("checkBox_zero_good")->checked, zeroCase.zeroDone ? 1 : 0);
        // The widget may be absent from the exchange, so a missing one counts as not greyed out.
        // After a confirmed search both the label and the box have to be disabled.
        const auto* promise = settings.find("label_promise_zero");
        EXPECT_EQ(promise != nullptr && !promise->enabled, zeroCase.zeroDone);
        const auto* zeroDoneBox = settings.find("checkBox_zero_done");
        EXPECT_EQ(zeroDoneBox != nullptr && !zeroDoneBox->enabled, zeroCase.zeroDone);
    }
}

// Presses the button inside a running settings dialog instead of calling the dispatcher. The lock
// taken for the run has to cover the action too, so a single lock is expected at the end.
TEST(DialogEvents, ButtonsPressedWhileTheSettingsDialogRunsActUnderItsMutex) {
    DialogRig r;
    r.link();
    r.serial().answer(":MH#", "1");
    r.answerConfirmation(true);
    bool mutexHeldDuringAction = false;
    ASSERT_EQ(r.runSettings(false,
                            [&](HeadlessDialog& d) {
                                // Opening the dialog has already queried the mount; clearing the
                                // record leaves just the traffic of the button and the timer.
                                r.serial().clearRecord();
                                ASSERT_TRUE(d.press("pushButton_3"));
                                mutexHeldDuringAction = r.rig.mutex->held();
                                d.raise("on_timer");
                            }),
              result::Ok);
    EXPECT_TRUE(mutexHeldDuringAction);
    EXPECT_THAT(r.serial().writes(), ElementsAre(":MH#", ":GLS#"));
    EXPECT_EQ(r.rig.mutex->locks, 1);
}

// Raises events from inside the open confirmation, on both dialogs. All of them have to vanish: no
// second question, and no late traffic once the confirmation closes.
TEST(DialogEvents, EventsWhileAConfirmationRunsAreDroppedNotQueued) {
    DialogRig r;
    r.link();
    r.serial().answer(":MSS#", "1");
    ScriptedDialog confirmation;
    // Declined, so the zero move itself sends nothing and any command seen before the later timer
    // event would come from an event that should have been dropped.
    confirmation.okPressed = false;
    int openDialogs = 0;
    confirmation.whileOpen = [&](HeadlessDialog& confirmationDialog) {
        const auto open = r.gui.openDialogs();
        openDialogs = static_cast<int>(open.size());
        // The settings dialog was opened first, so it is at the front of the list, with the
        // confirmation behind it.
        HeadlessDialog& settings = *open.front();
        settings.raise("on_timer");
        settings.raise("on_pushButton_5_clicked");
        confirmationDialog.raise("on_timer");
    };
    r.gui.script(testing::ConfirmationFile, confirmation);

    ASSERT_EQ(r.runSettings(false,
                            [&](HeadlessDialog& d) {
                                r.serial().clearRecord();
                                d.press("pushButton_3");
                                EXPECT_THAT(r.serial().writes(), IsEmpty());
                                // Handled again once the confirmation has closed.
                                d.raise("on_timer");
                            }),
              result::Ok);
    EXPECT_EQ(openDialogs, 2);
    EXPECT_THAT(r.serial().writes(), ElementsAre(":GLS#"));
    // A single confirmation was made, so the button pressed in the meantime did not ask its own
    // question.
    EXPECT_EQ(r.gui.dialogsOf(testing::ConfirmationFile).size(), 1u);
    EXPECT_EQ(r.gui.loadersOutstanding(), 0);
}

// The confirmation flag blocks events while it is up. If a failed run left it up, the settings
// dialog would stay open but ignore every timer and button, so the timer event afterwards has to
// reach the mount.
TEST(DialogEvents, AFailedConfirmationRunDoesNotFreezeTheDialog) {
    DialogRig r;
    r.link();
    ScriptedDialog failedRun;
    failedRun.runResult = 6;
    r.gui.script(testing::ConfirmationFile, failedRun);
    ASSERT_EQ(r.runSettings(false,
                            [&](HeadlessDialog& d) {
                                d.press("pushButton_3");
                                EXPECT_FALSE(r.mount().confirmationOpen);
                                r.serial().clearRecord();
                                d.raise("on_timer");
                                EXPECT_THAT(r.serial().writes(), ElementsAre(":GLS#"));
                            }),
              result::Ok);
}

// Linked on purpose, so the refusal comes from the missing exchange and not from the link check.
// The same null also goes through the driver's own entry point, where it must not end in an
// exception.
TEST(DialogEvents, AnEventWithoutExchangeIsRefusedBeforeAnyQuestion) {
    DialogRig r;
    r.link();
    EXPECT_EQ(r.dispatchEvent(nullptr, "on_pushButton_3_clicked"),
              result::DialogFailed);
    EXPECT_NO_THROW(r.mount().handleGuiEvent(nullptr, "on_timer"));
    EXPECT_EQ(r.gui.loadersMade(), 0);
    EXPECT_THAT(r.serial().calls(), IsEmpty());
}

}  // namespace
}  // namespace tolvane
