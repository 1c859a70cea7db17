/*
 * Turns a fault class into the simulator rule that produces it. One table row per class links it
 * to its printed name and to the simulator's fault kind, and garbageFor feeds the same rule to a
 * plan of its own, so a test can predict the noise a case will meet.
 */
#include "tests/faults/fault_classes.h"

#include <optional>

namespace tolvane::faults {
namespace {

using namespace std::chrono_literals;

struct FaultClassRow {
    FaultClass fault;
    const char* name;
    sim::FaultKind kind;
};

// Rows are found by their fault field, so their order is free, but a new class needs a row here.
constexpr std::array<FaultClassRow, 7> FaultClassRows = {{
    {FaultClass::Silence, "silence", sim::FaultKind::Silence},
    {FaultClass::ShortReply, "short reply", sim::FaultKind::ShortReply},
    {FaultClass::Garbage, "garbage", sim::FaultKind::Garbage},
    {FaultClass::ExtraBytes, "extra bytes", sim::FaultKind::ExtraBytes},
    {FaultClass::LateReply, "late reply", sim::FaultKind::LateReply},
    {FaultClass::PortVanish, "port vanishes", sim::FaultKind::PortVanish},
    {FaultClass::Reboot, "mount reboots", sim::FaultKind::Silence},
}};

const FaultClassRow& rowOf(FaultClass fault) {
    for (const FaultClassRow& row : FaultClassRows)
        if (row.fault == fault) return row;
    // Reached by a class without a row, which then passes for silence.
    return FaultClassRows[0];
}

}  // namespace

const char* faultClassName(FaultClass fault) { return rowOf(fault).name; }

sim::FaultRule faultRule(FaultClass fault, const std::string& command, int replyLength) {
    sim::FaultRule rule;
    rule.kind = rowOf(fault).kind;
    rule.command = command;
    rule.count = 1;
    // Integer division: 24 gives 12 characters, 21 gives 10.
    rule.shortLength = static_cast<std::size_t>(replyLength / 2);
    rule.extraBytes = DecoyBytes;
    rule.lateBy = 1500ms;    // half a second after the driver gave up
    rule.vanishFor = 300ms;  // the adapter is plugged back in
    return rule;
}

std::string garbageFor(const std::string& command, int replyLength) {
    sim::FaultPlan plan({faultRule(FaultClass::Garbage, command, replyLength)});
    // A head such as ":Sd" becomes ":Sd#", a complete command.
    const std::string probe = command.back() == '#' ? command : command + "#";
    return plan.shape(probe, std::string(static_cast<std::size_t>(replyLength), '1')).bytes;
}

}  // namespace tolvane::faults
