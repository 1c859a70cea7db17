#pragma once
// Faults the simulated mount can be told to commit, and how they bend a reply.
#include "sim/sim_clock.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::sim {

enum class FaultKind {
    Silence,     // no reply at all
    ShortReply,  // only the first shortLength bytes
    Garbage,     // the right number of bytes, none of them meaningful
    ExtraBytes,  // the reply, then extraBytes
    LateReply,   // the reply, lateBy after the command
    PortVanish,  // the port disappears on this command, like a USB adapter pulled
    Ignored,     // the usual reply, but the mount does not carry the command out
    Refused,     // "0" for the reply, and the mount does not carry the command out
};

// Parses "silence", "short", "garbage", "extra", "late", "vanish", "ignore", "refuse".
std::optional<FaultKind> faultKindNamed(std::string_view name);
const char* faultKindName(FaultKind kind);

struct FaultRule {
    FaultKind kind = FaultKind::Silence;
    // Whole command (":GLS#") or, without the closing "#", a head (":SRA"); empty: every command.
    std::string command;
    // Replies spoiled before the rule expires; negative: every one.
    int count = -1;
    std::size_t shortLength = 1;
    std::string extraBytes = "1#";
    std::chrono::milliseconds lateBy{1500};
    // The vanished port comes back after this; negative: only when restored by hand.
    std::chrono::milliseconds vanishFor{-1};
};

// What goes back on the line for one command.
struct ReplyDelivery {
    std::string bytes;
    SimTime delay{};
    bool portVanishes = false;
    std::chrono::milliseconds vanishFor{-1};
    std::optional<FaultKind> fault;
};

class FaultPlan {
public:
    explicit FaultPlan(std::vector<FaultRule> rules = {}) : rules_(std::move(rules)) {}

    void add(FaultRule rule) { rules_.push_back(std::move(rule)); }
    void clear() { rules_.clear(); }

    // True when a live Ignored rule matches the command; uses up one count.
    bool ignores(std::string_view command);
    // The first live rule matching the command bends the reply and uses up one count.
    // Commands without a reply are bent only by a vanishing port.
    ReplyDelivery shape(std::string_view command, const std::optional<std::string>& reply);

private:
    std::string garbageOfLength(std::size_t length);

    std::vector<FaultRule> rules_;
    std::uint32_t noise_ = 12345;
};

}  // namespace tolvane::sim
