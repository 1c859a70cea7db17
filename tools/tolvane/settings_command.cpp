// settings: the driver's own settings dialog, on screen through Qt.
#include <clocale>
#include <sstream>

#include "tools/tolvane/subcommands.h"

#if defined(TOLVANE_WITH_QT)
#include "host/qt/qt_loader_factory.h"
#include "host/qt/qt_settings_dialog.h"
#include "host/qt/ui_folder.h"
#endif

namespace tolvane::cli {

#if defined(TOLVANE_WITH_QT)

std::string runSettings(MountSession& session, const Request&, Report& report, Console&) {
    session.setDialogHost(qtgui::qtLoaderFactory(qtgui::uiFolderBeside(session.pluginPath())));
    session.watchLine();
    // The dialog host says in one line why it could not show the dialog.
    std::ostringstream why;
    // Qt takes the user's locale for the process; the shell's numbers keep their points.
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    const int ran = qtgui::runQtSettingsDialog(session.driver(), why);
    std::setlocale(LC_ALL, locale.c_str());
    session.setDialogHost(nullptr);
    std::string reason = why.str();
    while (!reason.empty() && reason.back() == '\n') reason.pop_back();
    if (ran != driver_result::Ok) return reason.empty() ? session.failure(ran, "settings dialog") : reason;
    report.add("settings dialog", "closed");
    return "";
}

#else

std::string runSettings(MountSession&, const Request&, Report&, Console&) {
    return "this build has no Qt, so it cannot show the settings dialog";
}

#endif

}  // namespace tolvane::cli
