#pragma once
// In-memory widgets of one dialog. Every call the driver makes is recorded in
// order; the widgets keep the state a real dialog would show.
#include <map>
#include <string>
#include <vector>

#include "tolvane/x2/gui_services.h"

namespace tolvane::headless {

struct WidgetState {
    std::string text;
    bool enabled = true;
    int checked = 0;
    int comboIndex = 0;
    std::map<std::string, int> intProperties;
    std::map<std::string, double> doubleProperties;
    std::map<std::string, std::string> textProperties;
};

// One call of the driver on the exchange.
struct ExchangeCall {
    enum class Operation {
        SetText,
        GetText,
        SetEnabled,
        SetComboIndex,
        ComboIndex,
        SetChecked,
        IsChecked,
        MessageBox,
        SetTextProperty,
        SetIntProperty,
        IntProperty,
        SetDoubleProperty,
        DoubleProperty,
    };
    Operation operation;
    std::string widget;    // the title for MessageBox
    std::string property;  // the property calls only
    std::string text;      // texts set or read, the message box text
    double number = 0.0;   // enabled, checked, index or value set or read

    // "setEnabled parkAz 1", "setText calculator_concl Good to Slew",
    // "messageBox Error: text", "setDoubleProperty parkAz value 12".
    std::string describe() const;
};

struct MessageBoxShown {
    std::string title;
    std::string text;
};

class HeadlessExchange final : public GuiExchangeInterface {
public:
    // ---- GuiExchangeInterface ----
    int setText(const char* widget, const char* text) override;
    int getText(const char* widget, char* buffer, int& bufferSize) override;
    int setEnabled(const char* widget, bool& enabled) override;
    int setComboIndex(const char* widget, int& index) override;
    int comboIndex(const char* widget) override;
    int setChecked(const char* widget, int& checked) override;
    int isChecked(const char* widget) override;
    int messageBox(const char* title, const char* text) override;
    int setTextProperty(const char* widget, const char* property, const char* text) override;
    int setIntProperty(const char* widget, const char* property, int& value) override;
    int intProperty(const char* widget, const char* property, int& value) override;
    int setDoubleProperty(const char* widget, const char* property, double& value) override;
    int doubleProperty(const char* widget, const char* property, double& value) override;

    // ---- the user's side and the record: nothing here is recorded ----
    // The widget, created with default state (enabled, empty, unchecked) on first use.
    WidgetState& widget(const std::string& name);
    // Null when the driver never touched the widget and the test never set it.
    const WidgetState* find(const std::string& name) const;
    bool known(const std::string& name) const { return find(name) != nullptr; }

    const std::vector<ExchangeCall>& calls() const { return calls_; }
    std::vector<ExchangeCall> calls(ExchangeCall::Operation operation) const;
    // Every call described, in order.
    std::vector<std::string> sequence() const;
    // Names of the widgets the driver addressed, in first-use order.
    std::vector<std::string> widgetsAddressed() const;
    const std::vector<MessageBoxShown>& messageBoxes() const { return messageBoxes_; }

private:
    void record(ExchangeCall::Operation operation, const char* widget, const char* property,
                std::string text, double number);

    std::map<std::string, WidgetState> widgets_;
    std::vector<ExchangeCall> calls_;
    std::vector<MessageBoxShown> messageBoxes_;
};

}  // namespace tolvane::headless
