/*
 * Carries out the settings dialog's events on the mount, each function being reached through the
 * action pointer of its row in DialogEvents. Numbers come from the widgets of the dialog that
 * raised the event, read at that moment, and the mount is reached through the driver's controller.
 * The controller's code goes back unchanged, and the caller pairs it with errorFormat, which only
 * the time push rewrites.
 */
#include "dialog/dialog_actions.h"

#include "dialog/dialog_event_table.h"
#include "dialog/dialogs.h"
#include "dialog/exchange_calls.h"
#include "tolvane/x2/widget_names.h"
#include "protocol/clock_and_site_push.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::dialog {
namespace {

// The same codes come back from getMeridianTreatment, where the settings dialog checks the stop or
// flip choice by them.
constexpr int MeridianStop = 0;
constexpr int MeridianFlip = 1;

MountController& controllerOf(DialogActionContext& context) { return context.driver.controller; }

}  // namespace

int pushSiteLocation(DialogActionContext& context) {
    return pushSite(controllerOf(context), context.driver.facade);
}

// A failing host clock says nothing about the mount's link: linked stays as it is.
int pushDateAndTime(DialogActionContext& context) {
    // Starting at a real step keeps the table lookup below in range even if no step is named.
    ClockPushStep failedStep = ClockPushStep::HostClock;
    const int outcome = pushClock(controllerOf(context), context.driver.facade, &failedStep);
    context.errorFormat = timePushError(failedStep);
    return outcome;
}

// Azimuth is in hours and altitude in degrees; neither is range-checked here.
int storeParkPosition(DialogActionContext& context) {
    const double azimuthHours = doubleValue(context.exchange, widget::ParkAzimuth);
    const double altitudeDegrees = doubleValue(context.exchange, widget::ParkAltitude);
    return controllerOf(context).setParkPosition(azimuthHours, altitudeDegrees);
}

int goToZeroPosition(DialogActionContext& context) {
    return controllerOf(context).gotoZeroPosition();
}

int searchMechanicalZero(DialogActionContext& context) {
    // The status panel confirms the zero once the search is seen to end there.
    return controllerOf(context).searchMechanicalZero();
}

int goToFlatsPosition(DialogActionContext& context) {
    return controllerOf(context).gotoFlatsPosition();
}

int storeAltitudeLimit(DialogActionContext& context) {
    return controllerOf(context).setAltitudeLimit(
        intValue(context.exchange, widget::AltitudeLimit));
}

// Stop wins when both boxes are checked. With only flip checked and 5 degrees entered, the mount
// is sent treatment 1 and 5.
int storeMeridianTreatment(DialogActionContext& context) {
    int treatment = 0;
    if (context.exchange.isChecked(widget::MeridianStop) != 0) {
        treatment = MeridianStop;
    } else if (context.exchange.isChecked(widget::MeridianFlip) != 0) {
        treatment = MeridianFlip;
    } else {
        return result::Ok;  // neither chosen: nothing to send
    }
    const int degrees = intValue(context.exchange, widget::MeridianDegrees);
    return controllerOf(context).setMeridianTreatment(treatment, degrees);
}

// Leaves the panel's status argument at ReadNow, so a timer event asks the mount afresh.
int refreshStatus(DialogActionContext& context) {
    return refreshStatusPanel(context.driver, &context.exchange);
}

}  // namespace tolvane::dialog
