/*
 * Borrows a dialog loader from the host for the life of one dialog. open must succeed before run:
 * it obtains the loader, loads the file and takes the exchange, and run refuses without both. The
 * destructor hands the loader back even when loading failed.
 */
#include "dialog/dialog_session.h"

#include "protocol/shielded_call.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane {

DialogSession::DialogSession(dialog::DialogContext& driver)
    : facade_(driver.facade), driver_(driver) {}

DialogSession::~DialogSession() {
    if (loader_ == nullptr || facade_ == nullptr) return;
    // Shielded because an exception leaving a destructor would end the program.
    shielded(0, [&] { return request(dialog_request::ReleaseLoader, nullptr); });
}

int DialogSession::request(int code, X2GUIEventInterface* eventSink) {
    int requestCode = code;
    // The call fills loader_ when obtaining, which is why open tests the pointer afterwards.
    return facade_->dialogService(requestCode, eventSink, loader_);
}

int DialogSession::open(const char* fileName) {
    X2GUIEventInterface* eventSink = &driver_.eventSink;

    if (facade_ != nullptr) {
        request(dialog_request::ObtainLoader, eventSink);
        if (loader_ == nullptr) {
            const int retried = request(dialog_request::ObtainLoader, eventSink);
            if (retried != result::Ok) return result::DialogFailed;
        }
    }
    // Also catches a null facade and a retry that reported Ok without giving a loader.
    if (loader_ == nullptr) return result::DialogFailed;

    int deviceKind = driver_.deviceKind;
    int instanceIndex = driver_.instanceIndex;
    const int loaded = loader_->load(fileName, deviceKind, instanceIndex);
    if (loaded != result::Ok) return loaded;

    exchange_ = loader_->exchange();
    return exchange_ != nullptr ? result::Ok : result::DialogFailed;
}

int DialogSession::run(bool& okPressed) {
    if (loader_ == nullptr || exchange_ == nullptr) return result::DialogFailed;
    return loader_->run(okPressed);
}

}  // namespace tolvane
