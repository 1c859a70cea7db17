#pragma once
// The system's own words for an errno value, e.g. "No space left on device".
#include <string>
#include <system_error>

namespace tolvane::host {

inline std::string systemReason(int systemError) {
    return std::error_code(systemError, std::system_category()).message();
}

}  // namespace tolvane::host
