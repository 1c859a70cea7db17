#pragma once
// One dialog through the host's loader: obtained, loaded, run, and released
// when the session ends, on every path.
#include "dialog/dialog_context.h"

namespace tolvane {

class DialogSession {
public:
    // Without the driver's facade no dialog can be had.
    explicit DialogSession(dialog::DialogContext& driver);
    // Releases the loader whenever one was obtained.
    ~DialogSession();
    DialogSession(const DialogSession&) = delete;
    DialogSession& operator=(const DialogSession&) = delete;

    // Obtains a loader (one retry), loads fileName and takes its exchange:
    // 0, DialogFailed, or the loader's result of loading.
    int open(const char* fileName);
    // Valid after open succeeded, until the session ends.
    GuiExchangeInterface* exchange() const { return exchange_; }
    // Runs the opened dialog modally; returns once it has closed.
    int run(bool& okPressed);

private:
    int request(int code, X2GUIEventInterface* eventSink);

    SkyFacadeInterface* facade_;
    dialog::DialogContext& driver_;
    GuiLoaderInterface* loader_ = nullptr;
    GuiExchangeInterface* exchange_ = nullptr;
};

}  // namespace tolvane
