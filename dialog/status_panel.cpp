// The status panel of the settings dialog, refreshed when it opens and on
// every timer event.
#include <cstdio>

#include "dialog/dialogs.h"
#include "dialog/exchange_calls.h"
#include "dialog/slew_verdict.h"
#include "dialog/status_panel_texts.h"
#include "protocol/status_codes.h"
#include "tolvane/x2/result_codes.h"
#include "tolvane/x2/widget_names.h"

namespace tolvane::dialog {
namespace {

constexpr int LatLongTextSize = 256;

}  // namespace

// Returns Ok on every path, even without an exchange or after a failed read, so a timer event
// never reports an error from here.
int refreshStatusPanel(DialogContext& driver, GuiExchangeInterface* exchangeIn,
                       PanelStatus status) {
    if (exchangeIn == nullptr) return result::Ok;
    GuiExchangeInterface& exchange = *exchangeIn;
    MountController& controller = driver.controller;
    // Bound before the refresh, so the texts below rely on this reference following the
    // controller's current state.
    const MountState& mount = controller.state();

    // A failed refresh shows the last cached state.
    if (status == PanelStatus::RecentServes) controller.refreshStatus();
    else controller.getStatus();

    // A GPS state of 2 shows "Working Data Valid"; a code outside the table shows an empty text.
    exchange.setText(widget::GpsState, statusPanelText(&StatusPanelRow::gpsState, mount.gpsState));
    // The slew's own site rule; the box is never unchecked here.
    bool siteValid = false;
    controller.isLocationValid(siteValid);
    if (siteValid) setChecked(exchange, widget::GpsGood, true);

    exchange.setText(widget::TimeSource,
                     statusPanelText(&StatusPanelRow::timeSource, mount.timeSource));
    // Unlike the GPS box, these two are cleared again once the mount leaves the state.
    setChecked(exchange, widget::AtZero, mount.systemState == system_state::StoppedAtZero);
    setChecked(exchange, widget::Parked, mount.systemState == system_state::Parked);
    exchange.setText(widget::SystemState,
                     statusPanelText(&StatusPanelRow::systemState, mount.systemState));
    exchange.setText(widget::TrackingRate,
                     statusPanelText(&StatusPanelRow::trackingRate, mount.trackingRateCode));

    // The flag is only ever raised here, so a later status without a found zero does not withdraw
    // the confirmation.
    if (mount.zeroSearchFoundZero) driver.zeroPositionDone = true;
    setChecked(exchange, widget::ZeroGood, driver.zeroPositionDone);
    if (exchange.isChecked(widget::ZeroGood) != 0) {
        setEnabled(exchange, {widget::PromiseZero, widget::ZeroConfirmed}, false);
    }

    // The verdict is drawn from the boxes, not from the mount. UtcGood and DstGood are not written
    // here: the settings dialog fills them before its first refresh, and a refresh ahead of that
    // would find them unset.
    SlewReadiness readiness;
    readiness.siteValid = exchange.isChecked(widget::GpsGood) != 0;
    readiness.utcOffsetRead = exchange.isChecked(widget::UtcGood) != 0;
    readiness.daylightSavingRead = exchange.isChecked(widget::DstGood) != 0;
    readiness.zeroPositionConfirmed = exchange.isChecked(widget::ZeroGood) != 0;
    const SlewVerdict& verdict = slewVerdict(readiness);
    exchange.setText(widget::Verdict, verdict.text);
    exchange.setTextProperty(widget::Verdict, StyleSheetProperty, verdict.styleSheet);

    char latLong[LatLongTextSize];
    // Six decimals each, latitude first; snprintf cuts an extreme value to the buffer instead of
    // overrunning it.
    std::snprintf(latLong, sizeof latLong, "%f/%f", mount.latitude, mount.longitude);
    exchange.setText(widget::LatLong, latLong);
    return result::Ok;
}

}  // namespace tolvane::dialog
