#pragma once
// The faults on the line the suite tries, each as the simulator's fault rule.
#include <array>
#include <string>

#include "sim/fault_plan.h"

namespace tolvane::faults {

enum class FaultClass { Silence, ShortReply, Garbage, ExtraBytes, LateReply, PortVanish, Reboot };

inline constexpr std::array<FaultClass, 7> AllFaultClasses = {
    FaultClass::Silence,   FaultClass::ShortReply, FaultClass::Garbage, FaultClass::ExtraBytes,
    FaultClass::LateReply, FaultClass::PortVanish, FaultClass::Reboot,
};

const char* faultClassName(FaultClass fault);

// Bytes left on the line after a reply: they look like replies, to tempt the next exchange.
inline constexpr char DecoyBytes[] = "+1234567801234567800#1#";

// The rule that spoils the next reply to command (whole, or a head without '#') of
// replyLength characters. A short one-character reply is no reply at all. A reboot
// is a mount that stops answering; the case then restarts it in another state.
sim::FaultRule faultRule(FaultClass fault, const std::string& command, int replyLength);

// The garbage the simulator sends for that rule: its noise is deterministic.
std::string garbageFor(const std::string& command, int replyLength);

}  // namespace tolvane::faults
