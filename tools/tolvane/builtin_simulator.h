#pragma once
// The simulated mount that stands in when no port is given: served on a
// pseudo-terminal by a thread of this process.
#include <memory>
#include <string>

namespace tolvane::sim {
class PtyServer;
}

namespace tolvane::cli {

class BuiltInSimulator {
public:
    // Null, with problem set to one sentence, when no pseudo-terminal could be had.
    static std::unique_ptr<BuiltInSimulator> start(std::string& problem);
    ~BuiltInSimulator();
    BuiltInSimulator(const BuiltInSimulator&) = delete;
    BuiltInSimulator& operator=(const BuiltInSimulator&) = delete;

    std::string devicePath() const;

private:
    explicit BuiltInSimulator(std::unique_ptr<sim::PtyServer> server);
    std::unique_ptr<sim::PtyServer> server_;
};

}  // namespace tolvane::cli
