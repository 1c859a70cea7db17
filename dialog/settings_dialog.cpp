// The modal settings dialog: filled from the mount, run, read back on OK.
#include <cstdio>
#include <cstring>
#include <string>

#include "dialog/dialog_session.h"
#include "dialog/dialogs.h"
#include "dialog/exchange_calls.h"
#include "dialog/utc_offset_text.h"
#include "tolvane/x2/settings_keys.h"
#include "tolvane/x2/widget_names.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane {
namespace {

namespace widget = dialog::widget;

constexpr int TextBufferSize = 256;
constexpr int UtcOffsetTextLength = 4;
constexpr int UtcOffsetBufferSize = 16;
constexpr int AutoDateTimeOn = 1;
constexpr int ErrorMessageSize = 256;

// What the user changed and the mount did not take, with the mount's code.
constexpr char UtcOffsetFailed[] = "Error setting UTC offset : %d";
constexpr char DaylightSavingFailed[] = "Error setting DST on mount : %d";

// Combo entries of "comboBox_dst".
constexpr int DstNotRead = 0;
constexpr int DstOn = 1;
constexpr int DstOff = 2;

// Enabled when linked, in this order; disabled when not, with the limits after them.
constexpr const char* MountWidgets[] = {
    widget::ParkAzimuth, widget::ParkAltitude,   widget::PushLocation, widget::PushDateTime,
    widget::SetPark,     widget::GotoZero,       widget::SearchZero,   widget::GotoFlats,
    widget::UtcOffset,   widget::DaylightSaving,
};
// The description file has these enabled; the driver only disables them.
constexpr const char* LimitWidgets[] = {
    widget::AltitudeLimit,   widget::SetAltitudeLimit, widget::MeridianFlip,  widget::MeridianStop,
    widget::MeridianDegrees, widget::SetMeridian,      widget::ZeroConfirmed,
};

// What the mount reported when the dialog opened.
struct ReportedTime {
    std::string utcOffset;  // empty when the mount could not be read
    enum class DaylightSaving { Unknown, On, Off } daylightSaving = DaylightSaving::Unknown;
};

ReportedTime fillTimeWidgets(GuiExchangeInterface& exchange, MountController& controller) {
    ReportedTime reported;
    char offset[UtcOffsetBufferSize] = {};
    bool daylightSaving = false;
    if (controller.getUtcOffsetAndDst(offset, daylightSaving) != result::Ok) {
        int notRead = DstNotRead;
        exchange.setComboIndex(widget::DaylightSaving, notRead);
        return reported;
    }
    offset[UtcOffsetTextLength] = '\0';
    reported.utcOffset = offset;
    reported.daylightSaving =
        daylightSaving ? ReportedTime::DaylightSaving::On : ReportedTime::DaylightSaving::Off;

    int choice = daylightSaving ? DstOn : DstOff;
    exchange.setComboIndex(widget::DaylightSaving, choice);
    if (exchange.comboIndex(widget::DaylightSaving) != DstNotRead)
        dialog::setChecked(exchange, widget::DstGood, true);
    exchange.setText(widget::UtcOffset, reported.utcOffset.c_str());
    if (!reported.utcOffset.empty()) dialog::setChecked(exchange, widget::UtcGood, true);
    return reported;
}

void fillMountWidgets(GuiExchangeInterface& exchange, dialog::DialogContext& driver,
                      ReportedTime& reported) {
    MountController& controller = driver.controller;
    dialog::setEnabled(exchange, MountWidgets, true);

    double azimuthHours = 0.0;
    double altitudeDegrees = 0.0;
    if (controller.getParkPosition(azimuthHours, altitudeDegrees) == result::Ok) {
        exchange.setDoubleProperty(widget::ParkAzimuth, dialog::ValueProperty, azimuthHours);
        exchange.setDoubleProperty(widget::ParkAltitude, dialog::ValueProperty, altitudeDegrees);
    }

    reported = fillTimeWidgets(exchange, controller);
    dialog::refreshStatusPanel(driver, &exchange, dialog::PanelStatus::RecentServes);

    int treatment = 0;
    int degreesPastMeridian = 0;
    if (controller.getMeridianTreatment(treatment, degreesPastMeridian) == result::Ok) {
        // Stop is 0, flip 1; any other treatment checks neither.
        if (treatment == 0 || treatment == 1)
            dialog::setChecked(exchange, dialog::MeridianChoices[treatment], true);
        exchange.setIntProperty(widget::MeridianDegrees, dialog::ValueProperty,
                                degreesPastMeridian);
    }

    int altitudeLimit = 0;
    if (controller.getAltitudeLimit(altitudeLimit) == result::Ok)
        exchange.setIntProperty(widget::AltitudeLimit, dialog::ValueProperty, altitudeLimit);

    dialog::setEnabled(exchange, {widget::ZeroConfirmed}, true);
    dialog::setChecked(exchange, widget::ZeroGood, driver.zeroPositionDone);
}

void disableMountWidgets(GuiExchangeInterface& exchange) {
    dialog::setEnabled(exchange, MountWidgets, false);
    dialog::setEnabled(exchange, LimitWidgets, false);
    exchange.setText(widget::Verdict, "");
    dialog::setEnabled(exchange, {widget::PromiseZero}, false);
}

// Shows the failure of a change sent at OK.
void reportFailure(GuiExchangeInterface& exchange, const char* format, int outcome) {
    if (outcome == result::Ok) return;
    char message[ErrorMessageSize];
    std::snprintf(message, sizeof message, format, outcome);
    exchange.messageBox(dialog::ErrorTitle, message);
}

// Sends the typed UTC offset when it changed and is a sign and whole minutes;
// the mount's failure to take it is shown.
void readBackUtcOffset(GuiExchangeInterface& exchange, MountController& controller,
                      const ReportedTime& reported) {
    char typed[TextBufferSize] = {};
    int size = TextBufferSize;
    exchange.getText(widget::UtcOffset, typed, size);
    typed[TextBufferSize - 1] = '\0';
    if (std::strcmp(typed, reported.utcOffset.c_str()) == 0) return;

    const UtcOffsetVerdict verdict = judgeUtcOffset(typed);
    if (verdict != UtcOffsetVerdict::Acceptable) {
        exchange.messageBox(dialog::ErrorTitle, dialog::utcOffsetMessage(verdict));
        return;
    }
    reportFailure(exchange, UtcOffsetFailed, controller.setUtcOffset(typed));
}

// Sends the chosen daylight saving when it differs from what the mount reported;
// the mount's failure to take it is shown.
void readBackDaylightSaving(GuiExchangeInterface& exchange, MountController& controller,
                           const ReportedTime& reported) {
    using DaylightSaving = ReportedTime::DaylightSaving;
    const int choice = exchange.comboIndex(widget::DaylightSaving);
    bool on = false;
    if (choice == DstOn && reported.daylightSaving != DaylightSaving::On) on = true;
    else if (!(choice == DstOff && reported.daylightSaving != DaylightSaving::Off))
        return;
    reportFailure(exchange, DaylightSavingFailed, controller.setDaylightSaving(on));
}

}  // namespace

int dialog::runSettingsDialog(DialogContext& driver, DialogSession& session) {
    GuiExchangeInterface& exchange = *session.exchange();

    // Cancel leaves autoDateTime as it was, beside the stored value it came from.
    const bool autoDateTimeBefore = driver.autoDateTime;
    int stored = 0;
    if (driver.settings != nullptr) {
        int defaultValue = 0;
        stored = driver.settings->readInt(SettingsSection, SetDateTimeKey, defaultValue);
    }
    driver.autoDateTime = stored == AutoDateTimeOn;
    exchange.setChecked(widget::AutoDateTime, stored);

    ReportedTime reported;
    if (driver.linked) {
        fillMountWidgets(exchange, driver, reported);
    } else {
        disableMountWidgets(exchange);
    }

    dialog::setEnabled(exchange, {widget::AutoDateTime}, true);
    dialog::setEnabled(exchange, dialog::IndicatorBoxes, false);
    dialog::setEnabled(exchange, {widget::Ok}, true);
    driver.confirmationOpen = false;

    bool okPressed = false;
    const int ran = session.run(okPressed);
    if (ran != result::Ok || !okPressed) {
        driver.autoDateTime = autoDateTimeBefore;
        return ran;
    }

    // Every change is read back; what the mount did not take is told in a
    // message box. The dialog ran: the host hears 0.
    if (driver.linked) {
        readBackUtcOffset(exchange, driver.controller, reported);
        readBackDaylightSaving(exchange, driver.controller, reported);
        if (exchange.isChecked(widget::ZeroConfirmed) != 0) driver.zeroPositionDone = true;
    }
    driver.autoDateTime = exchange.isChecked(widget::AutoDateTime) != 0;
    if (driver.settings != nullptr) {
        int value = driver.autoDateTime ? 1 : 0;
        driver.settings->writeInt(SettingsSection, SetDateTimeKey, value);
    }
    return result::Ok;
}

}  // namespace tolvane
