#pragma once
// What the person typed, as a sentence repeats it: control characters and bytes
// that are not UTF-8 escaped (\x1b), and a long text cut to its first characters.
#include <string>
#include <string_view>

namespace tolvane::cli {

// Characters kept of an echoed argument before it is cut, "…" ending it.
inline constexpr std::size_t LongestEcho = 60;

std::string echoed(std::string_view typed);
// A text from elsewhere (another program's sentence): escaped the same, never cut.
std::string escaped(std::string_view text);
// The same in double quotes.
std::string quotedEcho(std::string_view typed);
// A sentence made elsewhere that repeats typed (a file path): each time echoed.
std::string echoedWithin(std::string sentence, const std::string& typed);

}  // namespace tolvane::cli
