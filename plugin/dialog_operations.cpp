// The settings dialog and its events, each handed what it may reach of the driver.
#include "dialog/dialog_session.h"
#include "dialog/dialogs.h"
#include "plugin/x2_mount.h"
#include "tolvane/x2/widget_names.h"

namespace tolvane {

dialog::DialogContext X2Mount::dialogContext() {
    return {controller, guard.linkFlag(), confirmationOpen, autoDateTime,  zeroPositionDone,
            *this,      deviceKind(),     instanceIndex,    facade_.get(), settings_.get()};
}

// The loader is had before the I/O mutex and released after it; the mutex is
// held from the filling to the read-back, through the modal run.
int X2Mount::runSettingsDialog() {
    return guard.run(guard::Unlocked, [&] {
        dialog::DialogContext driver = dialogContext();
        DialogSession session(driver);
        const int opened = session.open(dialog::SettingsDialogFile);
        if (opened != result::Ok) return opened;
        return guard.run(guard::InTurn,
                         [&] { return dialog::runSettingsDialog(driver, session); });
    });
}

// Raised inside the settings dialog's run, which holds the I/O mutex.
void X2Mount::handleGuiEvent(GuiExchangeInterface* exchange, const char* eventName) {
    guard.run(guard::Unlocked, [&] {
        dialog::DialogContext driver = dialogContext();
        dialog::handleGuiEvent(driver, exchange, eventName);
        return result::Ok;
    });
}

}  // namespace tolvane
