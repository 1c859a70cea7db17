// The settings dialog's events: confirmed, then acted on the mount.
#include <cstdio>

#include "dialog/dialog_event_table.h"
#include "dialog/dialogs.h"
#include "tolvane/x2/result_codes.h"
#include "tolvane/x2/widget_names.h"

namespace tolvane::dialog {
namespace {

// A longer message is cut, not overrun: snprintf counts the terminator within this size.
constexpr int ErrorMessageSize = 256;

}  // namespace

void handleGuiEvent(DialogContext& driver, GuiExchangeInterface* exchange, const char* eventName) {
    // Dropped, not queued, while a confirmation waits for the user.
    if (driver.confirmationOpen) return;
    dispatchDialogEvent(driver, exchange, eventName);
}

int dispatchDialogEvent(DialogContext& driver, GuiExchangeInterface* exchange,
                        const char* eventName) {
    if (!driver.linked) return result::NotLinked;
    const DialogEvent* event = findDialogEvent(eventName);
    // Tested before the exchange, so an unknown event counts as handled even when exchange is
    // null.
    if (event == nullptr) return result::Ok;
    if (exchange == nullptr) return result::DialogFailed;

    const char* question = questionFor(*event, driver.controller.state().gpsState);
    if (question != nullptr) {
        bool confirmed = false;
        // The result can be ignored: a confirmation that fails leaves confirmed false and ends
        // like a refusal, with Ok and no action.
        askConfirmation(driver, question, confirmed);
        if (!confirmed) return result::Ok;
    }

    DialogActionContext context{driver, *exchange, event->errorFormat};
    const int outcome = event->action(context);
    // Looks at the context's format, not the event's, because the action may have replaced it. The
    // timer's is null, so a failed refresh returns its code without a message box.
    if (outcome == result::Ok || context.errorFormat == nullptr) return outcome;

    char message[ErrorMessageSize];
    std::snprintf(message, sizeof message, context.errorFormat, outcome);
    exchange->messageBox(ErrorTitle, message);
    return outcome;
}

}  // namespace tolvane::dialog
