#pragma once
// The mount's side of the command language: one framed command in, the mount's
// exact reply out (or none). A pure function of the model, the command and the time.
#include "sim/mount_model.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::sim {

// The reply to one command ":…#", after moving the model to `now`. Empty: the mount
// does not answer (an unknown command, or a manual move). A known setter with a
// malformed or out-of-range value answers "0".
std::optional<std::string> answerCommand(MountModel& model, std::string_view command, SimTime now);

// The command texts the mount knows ("exact" ones, and the heads of those with a value),
// with the length of their reply (0: none).
struct KnownCommand {
    std::string_view text;
    bool takesValue;
    std::size_t replyLength;
};
const std::vector<KnownCommand>& knownCommands();

}  // namespace tolvane::sim
