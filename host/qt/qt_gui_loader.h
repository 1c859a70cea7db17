#pragma once
// The host's dialog loader on Qt widgets: builds one dialog from a .ui file of the
// ui folder, hands out its widget exchange and runs it modally, raising the
// dialog's button and timer events on the driver's event interface.
#include <QDialog>
#include <chrono>
#include <memory>
#include <string>

#include "host/qt/qt_widget_exchange.h"
#include "tolvane/x2/gui_services.h"

namespace tolvane::qtgui {

// How often a running dialog raises "on_timer".
inline constexpr std::chrono::milliseconds DialogTimerPeriod{1000};

class QtGuiLoader final : public GuiLoaderInterface {
public:
    QtGuiLoader(std::string uiFolder, X2GUIEventInterface* eventSink,
                std::chrono::milliseconds timerPeriod = DialogTimerPeriod);
    ~QtGuiLoader() override;
    QtGuiLoader(const QtGuiLoader&) = delete;
    QtGuiLoader& operator=(const QtGuiLoader&) = delete;

    // fileName is a plain file name inside the ui folder; a later load replaces the dialog.
    int load(const char* fileName, int& deviceKind, int& instanceIndex) override;
    // Null until a dialog is loaded.
    GuiExchangeInterface* exchange() override;
    // OK accepts, Cancel rejects; every other push button and the timer raise events.
    int run(bool& okPressed) override;

    // The loaded dialog, for pictures and tests; null until loaded.
    QDialog* dialog() const { return dialog_.get(); }

private:
    void raise(const QByteArray& eventName);

    std::string uiFolder_;
    X2GUIEventInterface* eventSink_;
    std::chrono::milliseconds timerPeriod_;
    std::unique_ptr<QDialog> dialog_;
    std::unique_ptr<QtWidgetExchange> exchange_;
};

}  // namespace tolvane::qtgui
