#pragma once
// UTCDate's text: ISO 8601 in UTC.
#include <chrono>
#include <optional>
#include <string>

namespace tolvane::alpaca {

// "2026-12-21T07:45:12.345Z"
std::string utcText(std::chrono::system_clock::time_point instant);
// "YYYY-MM-DDTHH:MM:SS", with a fraction or not, then "Z", "+HH:MM", "-HH:MM" or
// nothing (taken as UTC); nothing for any other text.
std::optional<std::chrono::system_clock::time_point> parseUtcText(const std::string& text);

}  // namespace tolvane::alpaca
