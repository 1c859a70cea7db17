#pragma once
// The symbolic link that names the simulator's pseudo-terminal (tolvane-sim --link).
// Only a symbolic link to a pseudo-terminal is ever replaced or removed: a path that
// holds anything else is the user's, and is left alone.
#include <string>

namespace tolvane::sim {

// Why path cannot be the link, one sentence; "" when nothing is there or a symbolic
// link to a pseudo-terminal is (one a simulator made, perhaps left by one that died).
std::string linkPathProblem(const std::string& path);

// Points path at device, replacing in one step a link that linkPathProblem accepts.
// False with a sentence in error.
bool pointLink(const std::string& path, const std::string& device, std::string& error);

// Removes path when it is still a symbolic link to device.
void removeLinkTo(const std::string& path, const std::string& device);

}  // namespace tolvane::sim
