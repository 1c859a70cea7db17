/*
 * Applies a list of fault rules to commands in two steps: ignores tells whether the mount should
 * leave a command undone, and shape then bends the reply. Both walk the same rules in order and
 * share their counts, where 0 means spent and a negative count never runs down. A refusal takes
 * part in both steps, but only shape counts it, so ignores has to be asked first for each command.
 */
#include "sim/fault_plan.h"

#include <array>
#include <utility>

namespace tolvane::sim {
namespace {

struct FaultName {
    FaultKind kind;
    const char* name;
};

constexpr std::array<FaultName, 8> FaultNames = {{
    {FaultKind::Silence, "silence"},
    {FaultKind::ShortReply, "short"},
    {FaultKind::Garbage, "garbage"},
    {FaultKind::ExtraBytes, "extra"},
    {FaultKind::LateReply, "late"},
    {FaultKind::PortVanish, "vanish"},
    {FaultKind::Ignored, "ignore"},
    {FaultKind::Refused, "refuse"},
}};

// A closing "#" asks for the whole command, otherwise the text is a head: ":SR" matches ":SR5#"
// and also every ":SRA" command, while ":GLS#" matches only itself.
bool matches(const FaultRule& rule, std::string_view command) {
    if (rule.command.empty()) return true;
    if (rule.command.back() == '#') return command == rule.command;
    return command.substr(0, rule.command.size()) == rule.command;
}

}  // namespace

std::optional<FaultKind> faultKindNamed(std::string_view name) {
    for (const FaultName& entry : FaultNames)
        if (name == entry.name) return entry.kind;
    return std::nullopt;
}

const char* faultKindName(FaultKind kind) {
    for (const FaultName& entry : FaultNames)
        if (entry.kind == kind) return entry.name;
    return "?";
}

// Printable noise that can never be read as the end of a reply or a new command.
std::string FaultPlan::garbageOfLength(std::size_t length) {
    // Leaves out "#" and ":", the two characters that frame commands and end replies.
    static constexpr std::string_view alphabet =
        "!$%&()*+,-./0123456789;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^_abcdefghijklmnopqrstuvwxyz{|}~";
    std::string noise;
    for (std::size_t i = 0; i < length; ++i) {
        // noise_ carries on from call to call and starts from a constant, so the same run of
        // requests gives the same noise. The higher bits are used because the low bits of such a
        // generator repeat after short cycles.
        noise_ = noise_ * 1103515245u + 12345u;
        noise.push_back(alphabet[(noise_ >> 16) % alphabet.size()]);
    }
    return noise;
}

bool FaultPlan::ignores(std::string_view command) {
    for (FaultRule& rule : rules_) {
        const bool notCarriedOut =
            rule.kind == FaultKind::Ignored || rule.kind == FaultKind::Refused;
        if (!notCarriedOut || rule.count == 0 || !matches(rule, command)) continue;
        // A refusal's count is used up where its reply is shaped.
        if (rule.kind == FaultKind::Ignored && rule.count > 0) --rule.count;
        return true;
    }
    return false;
}

ReplyDelivery FaultPlan::shape(std::string_view command, const std::optional<std::string>& reply) {
    ReplyDelivery delivery;
    if (reply) delivery.bytes = *reply;
    for (FaultRule& rule : rules_) {
        // Ignored rules are passed over here, so they do not keep a later rule from bending the
        // reply of the same command.
        if (rule.kind == FaultKind::Ignored || rule.count == 0 || !matches(rule, command)) continue;
        // Comes before the count is lowered, so a silent command does not use up a rule that needs
        // a reply to spoil.
        if (!reply && rule.kind != FaultKind::PortVanish) continue;
        if (rule.count > 0) --rule.count;
        delivery.fault = rule.kind;
        switch (rule.kind) {
        case FaultKind::Silence:
            delivery.bytes.clear();
            break;
        case FaultKind::ShortReply:
            // The min keeps resize from padding a reply that is already shorter than shortLength
            // with zero bytes.
            delivery.bytes.resize(std::min(rule.shortLength, delivery.bytes.size()));
            break;
        case FaultKind::Garbage:
            delivery.bytes = garbageOfLength(delivery.bytes.size());
            break;
        case FaultKind::ExtraBytes:
            delivery.bytes += rule.extraBytes;
            break;
        case FaultKind::LateReply:
            delivery.delay = rule.lateBy;
            break;
        case FaultKind::PortVanish:
            delivery.bytes.clear();
            delivery.portVanishes = true;
            delivery.vanishFor = rule.vanishFor;
            break;
        case FaultKind::Ignored:
            break;
        case FaultKind::Refused:
            delivery.bytes = "0";
            break;
        }
        // Leaves the loop, not the switch, so one command gets one bend and later rules keep their
        // counts.
        break;
    }
    return delivery;
}

}  // namespace tolvane::sim
