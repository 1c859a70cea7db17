#pragma once
// The planetarium's calls through the guard. Included by the files that
// implement X2Mount operations.
#include "plugin/x2_mount.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane {

template <typename Operation>
int X2Mount::failingAsCommandFailed(const char* logText, Operation&& operation) noexcept {
    const int outcome = guard.run(guard::OnTheLink, operation);
    if (outcome == result::Ok || outcome == result::NotLinked) return outcome;
    if (logText != nullptr) log(logText);
    return result::CommandFailed;
}

}  // namespace tolvane
