// The driver's dialog members: each hands the dialog what it may reach of the driver.
#include "dialog/dialog_session.h"
#include "dialog/dialogs.h"
#include "plugin/guarded_call.h"
#include "tolvane/x2/widget_names.h"

namespace tolvane {

dialog::DialogContext X2Mount::dialogContext() {
    return {controller,   linked,        confirmationOpen, autoDateTime,   zeroPositionDone,
            *this,        deviceKind(),  instanceIndex,    facade_.get(),  settings_.get()};
}

// The loader is had before the I/O mutex and released after it; the mutex is
// held from the filling to the read-back, through the modal run.
int X2Mount::runSettingsDialog() {
    return guarded(guard::Unlocked, [&] {
        dialog::DialogContext driver = dialogContext();
        DialogSession session(driver);
        const int opened = session.open(dialog::SettingsDialogFile);
        if (opened != result::Ok) return opened;
        return guarded(guard::InTurn, [&] { return dialog::runSettingsDialog(driver, session); });
    });
}

// Raised inside the settings dialog's run, which holds the I/O mutex.
void X2Mount::handleGuiEvent(GuiExchangeInterface* exchange, const char* eventName) {
    guarded(guard::Unlocked, [&] {
        dialog::DialogContext driver = dialogContext();
        dialog::handleGuiEvent(driver, exchange, eventName);
        return result::Ok;
    });
}

int X2Mount::dispatchDialogEvent(GuiExchangeInterface* exchange, const char* eventName) {
    dialog::DialogContext driver = dialogContext();
    return dialog::dispatchDialogEvent(driver, exchange, eventName);
}

int X2Mount::askConfirmation(const char* question, bool& okPressed) {
    dialog::DialogContext driver = dialogContext();
    return dialog::askConfirmation(driver, question, okPressed);
}

int X2Mount::refreshStatusPanel(GuiExchangeInterface* exchange) {
    dialog::DialogContext driver = dialogContext();
    return dialog::refreshStatusPanel(driver, exchange);
}

}  // namespace tolvane
