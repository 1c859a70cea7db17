/*
 * Builds commands byte by byte in partial_, which outlives each call, so a command may arrive
 * split over several feeds.
 */
#include "sim/command_framer.h"

namespace tolvane::sim {

void CommandFramer::feed(std::string_view bytes, std::vector<std::string>& commands) {
    for (char c : bytes) {
        // Tested even inside a command: ":GL:GEP#" yields only ":GEP#".
        if (c == ':') {
            partial_.assign(1, c);
            inCommand_ = true;
            continue;
        }
        if (!inCommand_) continue;
        partial_.push_back(c);
        if (c == '#') {
            commands.push_back(partial_);
            reset();
        } else if (partial_.size() >= MaxCommandLength) {
            reset();
        }
    }
}

}  // namespace tolvane::sim
