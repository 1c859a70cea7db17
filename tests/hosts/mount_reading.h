#pragma once
// What reached the mount and where it ended, read from the simulator, not the host:
// the commands that move or stop it in its wire log, and its state as tolvane
// status reads it once the host is gone.
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace tolvane::hosts {

// The count of commands in the wire log so far.
std::size_t wireMark(const std::string& wireLog);
// The commands since mark that move or stop the mount (":MS1#", ":me#", ":Q#", ":qR#", …).
std::vector<std::string> motionCommandsSince(const std::string& wireLog, std::size_t mark);
// Waits until count of them are there, or the time is up; what is there then.
std::vector<std::string> awaitMotionCommands(const std::string& wireLog, std::size_t mark,
                                             std::size_t count, std::chrono::milliseconds within);

// Waits until the host sent command after mark, or the time is up: whether it did.
bool awaitHostQuery(const std::string& wireLog, std::size_t mark, const std::string& command,
                    std::chrono::milliseconds within);

// "parked", "tracking", "slewing", "moving" (an axis turns) or "still"; "unread: why"
// when the mount could not be read. A slew is first let end when letSlewEnd.
std::string mountState(const std::string& device, const std::string& wireLog,
                       const std::string& folder, bool letSlewEnd);

}  // namespace tolvane::hosts
