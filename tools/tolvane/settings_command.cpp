// settings: the driver's own settings dialog, on screen through the Qt dialog module.
#include <clocale>
#include <memory>
#include <sstream>

#include "tools/tolvane/subcommands.h"

#if defined(TOLVANE_WITH_QT)
#include "tools/tolvane/dialog_module_loader.h"
#endif

namespace tolvane::cli {

#if defined(TOLVANE_WITH_QT)

std::string runSettings(MountSession& session, const Request&, Report& report, Console&) {
    std::string problem;
    const qtgui::DialogModule* qt = loadDialogModule(problem);
    if (qt == nullptr) return problem;
    const std::string pluginPath = session.pluginPath();
    session.setDialogHost([qt, pluginPath](X2GUIEventInterface* eventSink) {
        return std::unique_ptr<GuiLoaderInterface>(qt->makeLoader(pluginPath, eventSink));
    });
    session.watchLine();
    // The dialog host says in one line why it could not show the dialog.
    std::ostringstream why;
    // Qt takes the user's locale for the process; the shell's numbers keep their points.
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    const int ran = qt->runSettingsDialog(session.driver(), why);
    std::setlocale(LC_ALL, locale.c_str());
    session.setDialogHost(nullptr);
    std::string reason = why.str();
    while (!reason.empty() && reason.back() == '\n') reason.pop_back();
    if (ran != result::Ok)
        return reason.empty() ? session.failure(ran) : reason;
    report.add("settings dialog", "closed");
    return "";
}

#else

std::string runSettings(MountSession&, const Request&, Report&, Console&) {
    return "this build has no Qt, so it cannot show the settings dialog";
}

#endif

}  // namespace tolvane::cli
