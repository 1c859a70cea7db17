#pragma once
// A decimal number as a person types it: a leading "+", "-" or the Unicode minus
// "−", and for degrees a trailing degree sign ("°", or the ordinal "º" some
// keyboards give). The one reader of every number our hosts take as text.
#include <string_view>

namespace tolvane::host {

enum class Unit { None, Degrees };

// The whole text as a decimal number; false for anything else (empty text, other
// marks, trailing text). Not checked for finite.
bool readTypedNumber(std::string_view text, double& number, Unit unit = Unit::None);

}  // namespace tolvane::host
