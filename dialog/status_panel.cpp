// The status panel of the settings dialog, refreshed when it opens and on
// every timer event.
#include <cstdio>

#include "dialog/exchange_calls.h"
#include "dialog/status_panel_texts.h"
#include "tolvane/x2/widget_names.h"
#include "plugin/guarded_call.h"

namespace tolvane {
namespace {

constexpr int LatLongTextSize = 256;

}  // namespace

int X2Mount::refreshStatusPanel(GuiExchangeInterface* exchangeIn) {
    using dialog::StatusPanelRow;
    using dialog::statusPanelText;
    namespace widget = dialog::widget;
    if (exchangeIn == nullptr) return result::Ok;
    GuiExchangeInterface& exchange = *exchangeIn;

    // A failed refresh shows the last cached state.
    controller.getStatus();

    exchange.setText(widget::GpsState,
                     statusPanelText(&StatusPanelRow::gpsState, controller.gpsState));
    // The slew's own site rule; the box is never unchecked here.
    bool siteValid = false;
    controller.isLocationValid(siteValid);
    if (siteValid) dialog::setChecked(exchange, widget::GpsGood, true);

    exchange.setText(widget::TimeSource,
                     statusPanelText(&StatusPanelRow::timeSource, controller.timeSource));
    dialog::setChecked(exchange, widget::AtZero,
                       controller.systemState == dialog::SystemStateAtZero);
    dialog::setChecked(exchange, widget::Parked,
                       controller.systemState == dialog::SystemStateParked);
    exchange.setText(widget::SystemState,
                     statusPanelText(&StatusPanelRow::systemState, controller.systemState));
    exchange.setText(widget::TrackingRate,
                     statusPanelText(&StatusPanelRow::trackingRate, controller.trackingRateCode));

    dialog::setChecked(exchange, widget::ZeroGood, zeroPositionDone);
    if (exchange.isChecked(widget::ZeroGood) != 0) {
        dialog::setEnabled(exchange, {widget::PromiseZero, widget::ZeroConfirmed}, false);
    }

    const dialog::SlewVerdict& verdict =
        dialog::allChecked(exchange,
                           {widget::GpsGood, widget::UtcGood, widget::DstGood, widget::ZeroGood})
            ? dialog::GoodToSlew
            : dialog::DoNotSlew;
    exchange.setText(widget::Verdict, verdict.text);
    exchange.setTextProperty(widget::Verdict, dialog::StyleSheetProperty, verdict.styleSheet);

    char latLong[LatLongTextSize];
    std::snprintf(latLong, sizeof latLong, "%f/%f", static_cast<double>(controller.latitude),
                  static_cast<double>(controller.longitude));
    exchange.setText(widget::LatLong, latLong);
    return result::Ok;
}

}  // namespace tolvane
