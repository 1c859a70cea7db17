#pragma once
// Cuts commands (":" … "#") out of the byte stream the host sends. Bytes outside a
// command are line noise and are dropped; a ":" inside a command starts over.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::sim {

class CommandFramer {
public:
    // The longest command the mount accepts; a longer run is dropped.
    static constexpr std::size_t MaxCommandLength = 64;

    // Appends every command completed by these bytes, ":" and "#" included.
    void feed(std::string_view bytes, std::vector<std::string>& commands);
    void reset() {
        partial_.clear();
        inCommand_ = false;
    }
    bool midCommand() const { return inCommand_; }

private:
    std::string partial_;
    bool inCommand_ = false;
};

}  // namespace tolvane::sim
