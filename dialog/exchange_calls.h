/*
 * Lets callers pass plain values to exchange operations that take their value by reference. Each
 * setter puts the value in a named local first, since a literal or temporary cannot bind to a
 * non-const reference. The readers preset a local to zero, let the exchange write into it and
 * return it.
 */
#pragma once
// The widget exchange's by-reference operations, called with plain values.
#include <initializer_list>

#include "tolvane/x2/widget_names.h"
#include "tolvane/x2/gui_services.h"

namespace tolvane::dialog {

inline void setChecked(GuiExchangeInterface& exchange, const char* widget, bool checked) {
    int value = checked ? 1 : 0;
    exchange.setChecked(widget, value);
}

template <typename Names>
void setEnabled(GuiExchangeInterface& exchange, const Names& widgets, bool enabled) {
    for (const char* widget : widgets) {
        // A fresh copy for each widget, so nothing a call writes through the reference carries
        // over to the next one.
        bool value = enabled;
        exchange.setEnabled(widget, value);
    }
}

inline void setEnabled(GuiExchangeInterface& exchange, std::initializer_list<const char*> widgets,
                       bool enabled) {
    // The explicit type argument selects the template; a plain call would choose this overload
    // again and recurse without end.
    setEnabled<std::initializer_list<const char*>>(exchange, widgets, enabled);
}

inline int intValue(GuiExchangeInterface& exchange, const char* widget) {
    int value = 0;
    exchange.intProperty(widget, ValueProperty, value);
    return value;
}

inline double doubleValue(GuiExchangeInterface& exchange, const char* widget) {
    double value = 0.0;
    exchange.doubleProperty(widget, ValueProperty, value);
    return value;
}

}  // namespace tolvane::dialog
