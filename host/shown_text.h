#pragma once
// How a sentence about a typed value repeats it: the caller's own escaping
// (tolvane cuts and escapes what a terminal would misread), or the text as it is.
#include <string>
#include <string_view>

namespace tolvane::host {

using ShownText = std::string (*)(std::string_view typed);

inline std::string plainText(std::string_view typed) { return std::string(typed); }

}  // namespace tolvane::host
