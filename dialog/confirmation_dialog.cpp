// The second modal dialog that asks the user to confirm an action.
#include "dialog/dialog_session.h"
#include "dialog/dialogs.h"
#include "protocol/shielded_call.h"
#include "tolvane/x2/result_codes.h"
#include "tolvane/x2/widget_names.h"

namespace tolvane::dialog {
namespace {

// Set while the confirmation runs; cleared after every run, failed or thrown
// (a stuck flag would drop every later event), and before its loader goes.
class ConfirmationRunning {
public:
    explicit ConfirmationRunning(bool& open) : open_(open) { open_ = true; }
    ~ConfirmationRunning() { open_ = false; }
    ConfirmationRunning(const ConfirmationRunning&) = delete;
    ConfirmationRunning& operator=(const ConfirmationRunning&) = delete;

private:
    bool& open_;
};

}  // namespace

int askConfirmation(DialogContext& driver, const char* question, bool& okPressed) {
    okPressed = false;
    const int outcome = shielded(result::CommandFailed, [&] {
        DialogSession session(driver);
        const int opened = session.open(ConfirmationDialogFile);
        if (opened != result::Ok) return opened;
        const ConfirmationRunning running(driver.confirmationOpen);
        session.exchange()->setText(widget::Question, question);
        return session.run(okPressed);
    });
    // A run that failed confirms nothing, whatever it reported.
    if (outcome != result::Ok) okPressed = false;
    return outcome;
}

}  // namespace tolvane::dialog
