#pragma once
// No exception leaves the Qt host towards the driver: it becomes a result.
#include "host/qt/qt_gui_errors.h"

namespace tolvane::qtgui {

template <class Operation>
int caughtAtBoundary(Operation&& operation, int onException = error::Unexpected) noexcept {
    try {
        return operation();
    } catch (...) {
        return onException;
    }
}

}  // namespace tolvane::qtgui
