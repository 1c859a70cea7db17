#include "host/qt/qt_settings_dialog.h"

#include <QApplication>
#include <cstdlib>
#include <ostream>

#include "host/qt/host_boundary.h"
#include "host/qt/qt_gui_errors.h"
#include "tolvane/x2/capability_ids.h"

namespace tolvane::qtgui {
namespace {

bool isSet(const EnvironmentLookup& variable, const char* name) {
    const char* value = variable(name);
    return value != nullptr && value[0] != '\0';
}

int runWithApplication(ModalSettingsDialogInterface& dialog) {
    if (QCoreApplication::instance() != nullptr) {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
            return error::NoApplication;
        }
        return dialog.runSettingsDialog();
    }
    // QApplication keeps references to these for its whole life.
    int argumentCount = 1;
    char programName[] = "tolvane";
    char* arguments[] = {programName, nullptr};
    QApplication application(argumentCount, arguments);
    return dialog.runSettingsDialog();
}

}  // namespace

bool displayAvailable(const EnvironmentLookup& variable) {
    return isSet(variable, "DISPLAY") || isSet(variable, "WAYLAND_DISPLAY") ||
           isSet(variable, "QT_QPA_PLATFORM");
}

int runQtSettingsDialog(MountDriverInterface& driver, std::ostream& messages) {
    if (!displayAvailable([](const char* name) { return std::getenv(name); })) {
        messages << NoDisplayMessage << '\n';
        return error::NoDisplay;
    }
    void* answer = nullptr;
    driver.lookupCapability(capability::ModalSettingsDialog, &answer);
    auto* dialog = static_cast<ModalSettingsDialogInterface*>(answer);
    if (dialog == nullptr) {
        messages << "the driver has no settings dialog\n";
        return error::NoSettingsDialog;
    }
    return caughtAtBoundary([&] { return runWithApplication(*dialog); });
}

}  // namespace tolvane::qtgui
