// Manual moves of the axes at seven fixed speeds, and the guiding interface
// that hands them out.
#include <algorithm>
#include <cstring>

#include "tolvane/x2/capability_ids.h"
#include "plugin/guarded_call.h"

namespace tolvane {

int X2Mount::startOpenLoopMove(std::int32_t& direction, int& rateIndex) {
    return failingAsCommandFailed("startOpenLoopMove ERROR", [&] {
        openLoopRateIndex = rateIndex;  // kept even when the move fails
        return controller.startJog(direction, rateIndex);
    });
}

int X2Mount::endOpenLoopMove() {
    return failingAsCommandFailed("endOpenLoopMove ERROR", [&] { return controller.stopJog(); });
}

bool X2Mount::openLoopMoveOption() { return true; }

// The count needs no mount, but waits for whoever holds the mount.
int X2Mount::openLoopRateCount() {
    guard.run(guard::InTurn, [] { return result::Ok; });
    return JogRateCount;
}

// The name fills at most size - 1 characters and the rest of the buffer with
// NULs, so the host always gets a terminated text.
int X2Mount::rateNameFromIndexOpenLoopMove(int& index, char* name, int& size) {
    return guard.run(guard::Unlocked, [&] {
        if (index < 0 || index >= JogRateCount) {
            log("rateNameFromIndexOpenLoopMove ERROR");
            return result::CommandFailed;
        }
        if (name == nullptr || size <= 0) return result::Ok;
        const char* rateName = controller.jogRateNames[index];
        const std::size_t room = static_cast<std::size_t>(size);
        const std::size_t copied = std::min(std::strlen(rateName), room - 1);
        std::memcpy(name, rateName, copied);
        std::memset(name + copied, 0, room - copied);
        return result::Ok;
    });
}

int X2Mount::openLoopRateSelected() { return openLoopRateIndex; }

int X2Mount::pulseGuideOpenLoop(std::int32_t& code, void** openLoopMove) {
    code = 0;
    return lookupCapability(capability::OpenLoopMove, openLoopMove);
}

}  // namespace tolvane
