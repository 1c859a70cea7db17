/*
 * Finds the driver's settings dialog through its capability lookup and runs it under a
 * QApplication, borrowed or created. The checks run in order, display, capability, then
 * application, and the first that fails ends the call with its own error code.
 */
#include "host/qt/qt_settings_dialog.h"

#include <QApplication>
#include <cstdlib>
#include <ostream>

#include "host/qt/display_reachability.h"
#include "host/qt/host_boundary.h"
#include "host/qt/qt_gui_errors.h"
#include "tolvane/x2/capability_ids.h"

namespace tolvane::qtgui {
namespace {

int runWithApplication(ModalSettingsDialogInterface& dialog) {
    if (QCoreApplication::instance() != nullptr) {
        // A plain QCoreApplication cannot show widgets, and Qt allows one application object at a
        // time, so none can be added here.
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

int runQtSettingsDialog(MountDriverInterface& driver, std::ostream& messages) {
    // Checked before a QApplication is made, because Qt aborts the process when no platform
    // plug-in can start.
    const std::string problem =
        displayProblem([](const char* name) { return std::getenv(name); }, systemPlatformProbes());
    if (!problem.empty()) {
        messages << problem << '\n';
        return error::NoDisplay;
    }
    // Starts null so that a lookup that leaves it untouched reads as no dialog.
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
