#pragma once
// A driver wired to fakes and to the headless dialog host, with the replies
// of a healthy mount for everything the settings dialog reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tolvane/x2/widget_names.h"
#include "dialog/dialogs.h"
#include "host/headless/headless_gui_loader.h"
#include "tests/support/driver_rig.h"

namespace tolvane::testing {

using headless::ExchangeCall;
using headless::HeadlessDialog;
using headless::HeadlessExchange;
using headless::HeadlessGui;
using headless::ScriptedDialog;

inline constexpr char SettingsFile[] = "Tolvane.ui";
inline constexpr char ConfirmationFile[] = "TolvaneConf.ui";

// ":GPC#": altitude 30 degrees, azimuth 12 hours.
inline constexpr char ParkReply[] = "10800000064800000#";
// ":GUT#": +480 minutes, daylight saving on; and off.
inline constexpr char UtcDstOnReply[] = "+48010000000000000#";
inline constexpr char UtcDstOffReply[] = "+48000000000000000#";

class DialogRig {
public:
    explicit DialogRig(DriverRig::Options options = {}) : rig(options) {
        if (rig.facade != nullptr) rig.facade->makeLoader = gui.loaderFactory();
    }

    // Linked to a healthy mount that also answers the dialog's queries.
    void link(const std::function<void(ScriptedSerialPeer&)>& alter = {}) {
        rig.link(alter);
        rig.serial->answer(":GPC#", ParkReply);
        rig.serial->answer(":GUT#", UtcDstOnReply);
    }

    X2Mount& mount() { return *rig.mount; }
    ScriptedSerialPeer& serial() { return *rig.serial; }

    // Runs the settings dialog: the user does whileOpen, then presses OK or Cancel.
    int runSettings(bool okPressed, std::function<void(HeadlessDialog&)> whileOpen = {}) {
        ScriptedDialog script;
        script.okPressed = okPressed;
        script.whileOpen = std::move(whileOpen);
        gui.script(SettingsFile, std::move(script));
        return mount().runSettingsDialog();
    }

    // The dialog layer, called directly with what the driver hands it.
    int dispatchEvent(GuiExchangeInterface* exchange, const char* eventName) {
        dialog::DialogContext driver = rig.dialogContext();
        return dialog::dispatchDialogEvent(driver, exchange, eventName);
    }
    int askConfirmation(const char* question, bool& okPressed) {
        dialog::DialogContext driver = rig.dialogContext();
        return dialog::askConfirmation(driver, question, okPressed);
    }
    int refreshStatusPanel(GuiExchangeInterface* exchange) {
        dialog::DialogContext driver = rig.dialogContext();
        return dialog::refreshStatusPanel(driver, exchange);
    }

    // The next confirmation dialog closes with OK or Cancel.
    void answerConfirmation(bool okPressed) {
        ScriptedDialog script;
        script.okPressed = okPressed;
        gui.script(ConfirmationFile, std::move(script));
    }

    HeadlessDialog& settingsDialog() {
        HeadlessDialog* dialog = gui.last(SettingsFile);
        EXPECT_NE(dialog, nullptr) << "no settings dialog was loaded";
        return *dialog;
    }

    // Declared first: it outlives the loaders the driver still holds.
    HeadlessGui gui;
    DriverRig rig;
};

// The exchange's calls of one kind, described ("setEnabled parkAz 1").
inline std::vector<std::string> described(const HeadlessExchange& exchange,
                                          ExchangeCall::Operation operation) {
    std::vector<std::string> lines;
    for (const auto& call : exchange.calls(operation)) lines.push_back(call.describe());
    return lines;
}

// True when the driver set the widget's text, check, index or a property.
inline bool valueSetByDriver(const HeadlessExchange& exchange, const std::string& widget) {
    using Operation = ExchangeCall::Operation;
    for (const auto& call : exchange.calls()) {
        if (call.widget != widget) continue;
        switch (call.operation) {
        case Operation::SetText:
        case Operation::SetComboIndex:
        case Operation::SetChecked:
        case Operation::SetTextProperty:
        case Operation::SetIntProperty:
        case Operation::SetDoubleProperty:
            return true;
        default:
            break;
        }
    }
    return false;
}

inline std::vector<std::string> messageTexts(const HeadlessExchange& exchange) {
    std::vector<std::string> texts;
    for (const auto& shown : exchange.messageBoxes())
        texts.push_back(shown.title + ": " + shown.text);
    return texts;
}

}  // namespace tolvane::testing
