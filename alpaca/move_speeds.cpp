/*
 * Turns the mount's speeds, which the plug-in names as multiples such as 8x, into degrees per
 * second, and looks a client's rate up among them. A speed's place in the list is the plug-in's
 * own rate index, so reading keeps the plug-in's order and leaves no gaps.
 */
#include "alpaca/move_speeds.h"

#include <cmath>
#include <cstdlib>

#include "tolvane/x2/motion_values.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::alpaca {
namespace {

constexpr double SecondsPerHour = 3600.0;
constexpr int RateNameSize = 32;
// How near a MoveAxis rate must come to one of the mount's speeds.
constexpr double RateTolerance = 1e-6;

double degreesPerSecond(double siderealMultiple) {
    return siderealMultiple * SiderealRate / SecondsPerHour;
}

}  // namespace

MoveSpeeds readMoveSpeeds(host::PluginMount& plugin) {
    MoveSpeeds speeds;
    // The speeds' names say their multiples ("8x").
    OpenLoopMoveInterface& moves = plugin.moves();
    const int count = moves.openLoopRateCount();
    for (int index = 0; index < count; ++index) {
        char name[RateNameSize] = {};
        int size = RateNameSize - 1;
        int asked = index;
        if (moves.rateNameFromIndexOpenLoopMove(asked, name, size) != result::Ok) break;
        char* end = nullptr;
        const double multiple = std::strtod(name, &end);
        // Stops here rather than skipping the name: a gap would shift later speeds off their rate
        // index. For "8x" strtod gives 8 and end rests on the x.
        if (end == name || *end != 'x') break;
        speeds.jog.push_back(degreesPerSecond(multiple));
    }
    double guide = 0.0;
    if (plugin.guiding().reportGuideRate(guide) == result::Ok) speeds.guide = degreesPerSecond(guide);
    return speeds;
}

int rateIndexOf(const MoveSpeeds& speeds, double rate) {
    // Of two speeds within the tolerance the later index is returned.
    int found = -1;
    for (std::size_t index = 0; index < speeds.jog.size(); ++index)
        if (std::fabs(std::fabs(rate) - speeds.jog[index]) <= RateTolerance)
            found = static_cast<int>(index);
    return found;
}

}  // namespace tolvane::alpaca
