// The settings dialog's events: confirmed, then acted on the mount.
#include <cstdio>

#include "dialog/dialog_event_table.h"
#include "tolvane/x2/widget_names.h"
#include "plugin/guarded_call.h"

namespace tolvane {
namespace {

constexpr int ErrorMessageSize = 256;

}  // namespace

void X2Mount::handleGuiEvent(GuiExchangeInterface* exchange, const char* eventName) {
    // Dropped, not queued, while a confirmation waits for the user.
    if (confirmationOpen) return;
    shielded(0, [&] { return dispatchDialogEvent(exchange, eventName); });
}

int X2Mount::dispatchDialogEvent(GuiExchangeInterface* exchange, const char* eventName) {
    if (!linked) return result::NotLinked;
    const dialog::DialogEvent* event = dialog::findDialogEvent(eventName);
    if (event == nullptr) return result::Ok;
    if (exchange == nullptr) return result::DialogFailed;

    const char* question = dialog::questionFor(*event, controller.gpsState);
    if (question != nullptr) {
        bool confirmed = false;
        askConfirmation(question, confirmed);
        if (!confirmed) return result::Ok;
    }

    dialog::DialogActionContext context{*this, *exchange, facade_.get(), event->errorFormat};
    const int outcome = event->action(context);
    if (outcome == result::Ok || context.errorFormat == nullptr) return outcome;

    char message[ErrorMessageSize];
    std::snprintf(message, sizeof message, context.errorFormat, outcome);
    exchange->messageBox(dialog::ErrorTitle, message);
    return outcome;
}

}  // namespace tolvane
