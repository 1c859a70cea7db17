#pragma once
// The far end of a pseudo-terminal pair: the test plays the mount on the master,
// the port under test opens the slave by its path.
#include <string>

namespace tolvane::host::testing {

class PseudoTerminal {
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::string& devicePath() const { return devicePath_; }
    int masterFd() const { return master_; }
    // Sends bytes as the mount would.
    void send(const std::string& bytes);
    // Collects up to count bytes the port wrote, waiting at most timeoutMs.
    std::string receive(std::size_t count, int timeoutMs);
    // The far end goes away, as a pulled adapter does.
    void hangUp();

private:
    int master_ = -1;
    std::string devicePath_;
};

}  // namespace tolvane::host::testing
