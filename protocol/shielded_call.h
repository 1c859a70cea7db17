#pragma once
// No exception leaves the plug-in towards the host: the guard and the dialogs
// run what they call through this.

namespace tolvane {

// Runs a host call so that no exception leaves it: fallback instead.
template <typename Result, typename Operation>
Result shielded(Result fallback, Operation&& operation) noexcept {
    try {
        return operation();
    } catch (...) {
        return fallback;
    }
}

}  // namespace tolvane
