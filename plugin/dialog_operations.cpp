// The driver's dialog members: each hands the dialog what it may reach of the driver.
#include "dialog/dialogs.h"
#include "plugin/guarded_call.h"

namespace tolvane {

dialog::DialogContext X2Mount::dialogContext() {
    return {controller,   linked,        confirmationOpen, autoDateTime,    zeroPositionDone, *this,
            deviceKind(), instanceIndex, facade_.get(),    settings_.get(), ioMutex_.get()};
}

int X2Mount::runSettingsDialog() {
    dialog::DialogContext driver = dialogContext();
    return dialog::runSettingsDialog(driver);
}

void X2Mount::handleGuiEvent(GuiExchangeInterface* exchange, const char* eventName) {
    dialog::DialogContext driver = dialogContext();
    dialog::handleGuiEvent(driver, exchange, eventName);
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
