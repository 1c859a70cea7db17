// The second modal dialog that asks the user to confirm an action.
#include "dialog/dialog_session.h"
#include "dialog/widget_names.h"
#include "plugin/guarded_call.h"

namespace tolvane {

int X2Mount::askConfirmation(const char* question, bool& okPressed) {
    okPressed = false;
    const int outcome = shielded(result::CommandFailed, [&] {
        DialogSession session(facade_.get(), *this);
        const int opened = session.open(dialog::ConfirmationDialogFile);
        if (opened != result::Ok) return opened;
        confirmationOpen = true;
        session.exchange()->setText(dialog::widget::Question, question);
        return session.run(okPressed);
    });
    // Cleared after every run, failed or not: a stuck flag would drop every later event.
    confirmationOpen = false;
    // A run that failed confirms nothing, whatever it reported.
    if (outcome != result::Ok) okPressed = false;
    return outcome;
}

}  // namespace tolvane
