#pragma once
// UTCDate's text: ISO 8601 in UTC.
#include <chrono>
#include <optional>
#include <string>

namespace tolvane::alpaca {

// "2026-12-21T07:45:12.345Z"
std::string utcText(std::chrono::system_clock::time_point instant);
// "YYYY-MM-DDTHH:MM:SS", with a fraction or not, then "Z", "+HH:MM", "-HH:MM" or
// nothing (taken as UTC), as seconds since 1970 (any year); nothing for any other text.
std::optional<double> parseUtcSeconds(const std::string& text);
// The instant of those seconds; nothing outside what the system clock holds (1678 to 2262).
std::optional<std::chrono::system_clock::time_point> instantOf(double unixSeconds);

}  // namespace tolvane::alpaca
