#pragma once
// Faults written as text, for command lines: KIND[@COMMAND][/COUNT], for example
// "silence", "late@:GLS#", "short@:GEP#/2", "vanish@:SRA".
#include "sim/fault_plan.h"

#include <optional>
#include <string_view>

namespace tolvane::sim {

// Empty when the text names no fault kind or its count is not a whole number.
// Kind-specific settings (lateBy, vanishFor, …) keep the FaultRule defaults.
std::optional<FaultRule> parseFaultText(std::string_view text);

}  // namespace tolvane::sim
