#pragma once
// What the mount says of itself once per link.
#include <string>

namespace tolvane::host {

struct MountIdentity {
    std::string model;
    std::string firmware;
    bool mountRefracts = false;  // the mount corrects for refraction itself
};

}  // namespace tolvane::host
