#pragma once
// The simulated mount that --sim serves in place of a mount, on a port of its own.
#include <memory>
#include <string>

namespace tolvane::alpaca {

class BuiltInSimulator {
public:
    // Null, with problem set to one sentence, when it cannot start.
    static std::unique_ptr<BuiltInSimulator> start(double slewDegreesPerSecond,
                                                   std::string& problem);
    virtual ~BuiltInSimulator() = default;
    // The port the plug-in opens.
    virtual std::string portName() const = 0;
};

}  // namespace tolvane::alpaca
