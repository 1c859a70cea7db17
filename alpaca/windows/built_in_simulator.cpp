// Windows has no pseudo-terminal for the simulator to serve on.
#include "alpaca/built_in_simulator.h"

namespace tolvane::alpaca {

std::unique_ptr<BuiltInSimulator> BuiltInSimulator::start(double, std::string& problem) {
    problem = "the built-in simulator is not in the Windows build: it serves on a "
              "pseudo-terminal, which Windows lacks (run tolvane-sim on Linux, or give "
              "--port COMn for a mount)";
    return nullptr;
}

}  // namespace tolvane::alpaca
