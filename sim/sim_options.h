#pragma once
// How the simulator behaves on its line: the mount it plays, the baud rate it hears,
// pacing, faults and the wire log.
#include "sim/fault_plan.h"
#include "sim/mount_config.h"

#include <string>
#include <vector>

namespace tolvane::sim {

struct SimOptions {
    MountConfig mount;
    // The only baud rate the mount hears (115200 or 9600); 0: every rate.
    int answerOnlyAtBaud = 0;
    // Hand out reply bytes at the line's real speed (10 bits a byte).
    bool paceOutput = false;
    std::vector<FaultRule> faults;
    // Both directions, time-stamped; empty: no log.
    std::string wireLogPath;
};

}  // namespace tolvane::sim
