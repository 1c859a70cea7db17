// The second modal dialog that asks the user to confirm an action.
#include "dialog/dialog_session.h"
#include "tolvane/x2/widget_names.h"
#include "plugin/guarded_call.h"

namespace tolvane {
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

int X2Mount::askConfirmation(const char* question, bool& okPressed) {
    okPressed = false;
    const int outcome = shielded(result::CommandFailed, [&] {
        DialogSession session(facade_.get(), *this);
        const int opened = session.open(dialog::ConfirmationDialogFile);
        if (opened != result::Ok) return opened;
        const ConfirmationRunning running(confirmationOpen);
        session.exchange()->setText(dialog::widget::Question, question);
        return session.run(okPressed);
    });
    // A run that failed confirms nothing, whatever it reported.
    if (outcome != result::Ok) okPressed = false;
    return outcome;
}

}  // namespace tolvane
