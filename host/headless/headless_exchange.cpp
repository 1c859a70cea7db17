/*
 * Implements the dialog calls on a map of widget states and logs each one in calls_. Setters store
 * what the driver passed and getters answer from the same map, so values planted through widget()
 * reach the driver as if a user had entered them. The log can then be filtered, described as text
 * or reduced to widget names.
 */
#include "host/headless/headless_exchange.h"

#include <cstring>
#include <iterator>
#include <sstream>

namespace tolvane::headless {
namespace {

// Returned by getText alone; the other calls here report success or the value asked for.
constexpr int BadBuffer = 1;

// Null becomes an empty string, because building a std::string from a null pointer is undefined. A
// null widget name thus addresses the widget named "".
std::string textOf(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

// Indexed by ExchangeCall::Operation.
constexpr const char* OperationNames[] = {
    "setText",     "getText",           "setEnabled",     "setComboIndex",   "comboIndex",
    "setChecked",  "isChecked",         "messageBox",     "setTextProperty", "setIntProperty",
    "intProperty", "setDoubleProperty", "doubleProperty",
};

// Compares the 13 names with the last enumerator, 12, plus one. It catches a missing name, but not
// two names in the wrong order, and DoubleProperty has to stay last.
static_assert(std::size(OperationNames) ==
              static_cast<std::size_t>(ExchangeCall::Operation::DoubleProperty) + 1);

const char* nameOf(ExchangeCall::Operation operation) {
    return OperationNames[static_cast<int>(operation)];
}

// Decides which field describe prints. getText belongs here although its record also carries a
// number, the buffer size.
bool carriesText(ExchangeCall::Operation operation) {
    using Operation = ExchangeCall::Operation;
    return operation == Operation::SetText || operation == Operation::GetText ||
           operation == Operation::SetTextProperty;
}

}  // namespace

std::string ExchangeCall::describe() const {
    std::ostringstream out;
    out << nameOf(operation) << ' ' << widget;
    if (operation == Operation::MessageBox) {
        out << ": " << text;
        return out.str();
    }
    if (!property.empty()) out << ' ' << property;
    if (carriesText(operation)) {
        out << ' ' << text;
    } else {
        // The stream's default format drops a zero fraction and keeps six significant digits: 12.0
        // prints as "12" and 12.3456789 as "12.3457".
        out << ' ' << number;
    }
    return out.str();
}

void HeadlessExchange::record(ExchangeCall::Operation operation, const char* widget,
                              const char* property, std::string text, double number) {
    calls_.push_back({operation, textOf(widget), textOf(property), std::move(text), number});
}

// The reference stays valid while other widgets are added, since map insertion does not move
// existing elements.
WidgetState& HeadlessExchange::widget(const std::string& name) { return widgets_[name]; }

// Uses a lookup that inserts nothing, so asking about a widget does not make it known.
const WidgetState* HeadlessExchange::find(const std::string& name) const {
    const auto found = widgets_.find(name);
    return found != widgets_.end() ? &found->second : nullptr;
}

int HeadlessExchange::setText(const char* widget, const char* text) {
    record(ExchangeCall::Operation::SetText, widget, nullptr, textOf(text), 0.0);
    this->widget(textOf(widget)).text = textOf(text);
    return 0;
}

int HeadlessExchange::getText(const char* widget, char* buffer, int& bufferSize) {
    const std::string text = this->widget(textOf(widget)).text;
    // Recorded before the buffer is checked, so a refused call appears in the log as well.
    record(ExchangeCall::Operation::GetText, widget, nullptr, text, bufferSize);
    if (buffer == nullptr || bufferSize <= 0) return BadBuffer;
    // One byte is kept for the terminating null. With "Sidereal" and a size of 5, room is 4 and
    // the buffer receives "Side"; the cut is not reported, and the call returns 0.
    const std::size_t room = static_cast<std::size_t>(bufferSize) - 1;
    const std::size_t length = text.size() < room ? text.size() : room;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
    return 0;
}

int HeadlessExchange::setEnabled(const char* widget, bool& enabled) {
    record(ExchangeCall::Operation::SetEnabled, widget, nullptr, {}, enabled ? 1.0 : 0.0);
    this->widget(textOf(widget)).enabled = enabled;
    return 0;
}

int HeadlessExchange::setComboIndex(const char* widget, int& index) {
    record(ExchangeCall::Operation::SetComboIndex, widget, nullptr, {}, index);
    this->widget(textOf(widget)).comboIndex = index;
    return 0;
}

int HeadlessExchange::comboIndex(const char* widget) {
    const int index = this->widget(textOf(widget)).comboIndex;
    // Getters look up first and record afterwards, so the log holds the value that was answered.
    record(ExchangeCall::Operation::ComboIndex, widget, nullptr, {}, index);
    return index;
}

int HeadlessExchange::setChecked(const char* widget, int& checked) {
    record(ExchangeCall::Operation::SetChecked, widget, nullptr, {}, checked);
    // Stored as passed, not reduced to 0 or 1: a 2 stays 2 in the state and in the log, while
    // isChecked answers 1 for it.
    this->widget(textOf(widget)).checked = checked;
    return 0;
}

int HeadlessExchange::isChecked(const char* widget) {
    const int checked = this->widget(textOf(widget)).checked != 0 ? 1 : 0;
    record(ExchangeCall::Operation::IsChecked, widget, nullptr, {}, checked);
    return checked;
}

int HeadlessExchange::messageBox(const char* title, const char* text) {
    // The title takes the widget field of the record, but no widget of that name is created.
    record(ExchangeCall::Operation::MessageBox, title, nullptr, textOf(text), 0.0);
    messageBoxes_.push_back({textOf(title), textOf(text)});
    return 0;
}

int HeadlessExchange::setTextProperty(const char* widget, const char* property, const char* text) {
    record(ExchangeCall::Operation::SetTextProperty, widget, property, textOf(text), 0.0);
    this->widget(textOf(widget)).textProperties[textOf(property)] = textOf(text);
    return 0;
}

int HeadlessExchange::setIntProperty(const char* widget, const char* property, int& value) {
    record(ExchangeCall::Operation::SetIntProperty, widget, property, {}, value);
    this->widget(textOf(widget)).intProperties[textOf(property)] = value;
    return 0;
}

int HeadlessExchange::intProperty(const char* widget, const char* property, int& value) {
    // A property never set reads as 0, and the lookup creates both the property and its widget, so
    // known() is true afterwards.
    value = this->widget(textOf(widget)).intProperties[textOf(property)];
    record(ExchangeCall::Operation::IntProperty, widget, property, {}, value);
    return 0;
}

int HeadlessExchange::setDoubleProperty(const char* widget, const char* property, double& value) {
    record(ExchangeCall::Operation::SetDoubleProperty, widget, property, {}, value);
    this->widget(textOf(widget)).doubleProperties[textOf(property)] = value;
    return 0;
}

int HeadlessExchange::doubleProperty(const char* widget, const char* property, double& value) {
    value = this->widget(textOf(widget)).doubleProperties[textOf(property)];
    record(ExchangeCall::Operation::DoubleProperty, widget, property, {}, value);
    return 0;
}

// Returns copies in call order, which later calls on the exchange do not change.
std::vector<ExchangeCall> HeadlessExchange::calls(ExchangeCall::Operation operation) const {
    std::vector<ExchangeCall> selected;
    for (const auto& call : calls_)
        if (call.operation == operation) selected.push_back(call);
    return selected;
}

std::vector<std::string> HeadlessExchange::sequence() const {
    std::vector<std::string> described;
    described.reserve(calls_.size());
    for (const auto& call : calls_) described.push_back(call.describe());
    return described;
}

std::vector<std::string> HeadlessExchange::widgetsAddressed() const {
    std::vector<std::string> names;
    for (const auto& call : calls_) {
        // A message box record holds a title where the others hold a widget name.
        if (call.operation == ExchangeCall::Operation::MessageBox) continue;
        bool seen = false;
        // A linear search keeps the order of first use, which a set would lose. Widgets touched
        // only through widget() are absent, as they leave no record.
        for (const auto& name : names) seen = seen || name == call.widget;
        if (!seen) names.push_back(call.widget);
    }
    return names;
}

}  // namespace tolvane::headless
