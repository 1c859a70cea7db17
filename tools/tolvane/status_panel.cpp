#include "tools/tolvane/status_panel.h"

#include "host/headless/headless_gui_loader.h"
#include "plugin/capability_ids.h"

namespace tolvane::cli {
namespace {

struct PanelWidget {
    const char* widget;
    const char* name;
};

// The panel's labels in the order the dialog shows them.
constexpr PanelWidget PanelWidgets[] = {
    {"label_kv_1", "gps"},
    {"label_kv_3", "time source"},
    {"label_actual_sys_stat", "system state"},
    {"label_actual_track_rate", "rate code"},
    {"label_lat_long_4", "mount site"},
    {"calculator_concl", "verdict"},
};

constexpr char SettingsDialogFile[] = "Tolvane.ui";

}  // namespace

std::vector<PanelText> readStatusPanel(MountSession& session, std::string& problem) {
    auto* dialog = session.capability<ModalSettingsDialogInterface>(capability::ModalSettingsDialog);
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
    session.setDialogHost(nullptr);
    const headless::HeadlessDialog* shown = gui.last(SettingsDialogFile);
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
    for (const PanelWidget& entry : PanelWidgets) {
        const headless::WidgetState* widget = shown->exchange().find(entry.widget);
        panel.push_back({entry.name, widget != nullptr ? widget->text : ""});
    }
    return panel;
}

}  // namespace tolvane::cli
