#pragma once
// Ctrl-C while a motion is followed is caught, so that the motion can be stopped
// before the command ends. Waits end at their deadline or at the Ctrl-C.
#include <chrono>

namespace tolvane::cli {

class InterruptWatch {
public:
    InterruptWatch();   // takes over SIGINT
    ~InterruptWatch();  // gives it back
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    // Sleeps until deadline; true when a Ctrl-C came (now or before).
    bool waitUntil(std::chrono::steady_clock::time_point deadline);
    bool interrupted() const;
};

}  // namespace tolvane::cli
