/*
 * Runs the driver's settings dialog on a headless GUI and collects the label texts from the
 * widgets it leaves behind. The dialog host is set on the session just for that run. The texts
 * count once the run returned 0, the dialog was shown and the line did not fail; otherwise problem
 * is set and the vector is empty.
 */
#include "tools/tolvane/status_panel.h"

#include "host/headless/headless_gui_loader.h"
#include "tolvane/x2/capability_ids.h"
#include "tolvane/x2/widget_names.h"

namespace tolvane::cli {
namespace {

struct PanelWidget {
    const char* widget;
    const char* name;
};

// The panel's labels in the order the dialog shows them.
constexpr PanelWidget PanelWidgets[] = {
    {dialog::widget::GpsState, "gps"},
    {dialog::widget::TimeSource, "time source"},
    {dialog::widget::SystemState, "system state"},
    {dialog::widget::TrackingRate, "rate code"},
    {dialog::widget::LatLong, "mount site"},
    {dialog::widget::Verdict, "verdict"},
};

}  // namespace

std::vector<PanelText> readStatusPanel(MountSession& session, std::string& problem) {
    auto* dialog =
        session.capability<ModalSettingsDialogInterface>(capability::ModalSettingsDialog);
    if (dialog == nullptr) {
        problem = "the driver has no settings dialog to read its status panel from";
        return {};
    }
    headless::HeadlessGui gui;  // closes every dialog with Cancel
    session.setDialogHost([&gui](X2GUIEventInterface* events) {
        return std::unique_ptr<GuiLoaderInterface>(gui.makeLoader(events));
    });
    session.watchLine();
    const int ran = dialog->runSettingsDialog();
    // The host lambda refers to the local gui, so it is taken off the session before a return
    // below can end gui's life.
    session.setDialogHost(nullptr);
    const headless::HeadlessDialog* shown = gui.last(dialog::SettingsDialogFile);
    if (ran != 0 || shown == nullptr) {
        problem = session.failure(ran, "status panel");
        return {};
    }
    // The dialog fills what it could read and shows the rest as it was: not the mount's.
    if (session.lineFailed()) {
        problem = session.failure(driver_result::CommandFailed, "status panel");
        return {};
    }
    std::vector<PanelText> panel;
    // A label the dialog does not hold still gets its entry, with empty text, so the rows keep
    // their number and order.
    for (const PanelWidget& entry : PanelWidgets) {
        const headless::WidgetState* widget = shown->exchange().find(entry.widget);
        panel.push_back({entry.name, widget != nullptr ? widget->text : ""});
    }
    return panel;
}

}  // namespace tolvane::cli
