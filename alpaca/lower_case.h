#pragma once
// ASCII lower case, as HTTP compares header names and Alpaca its parameter names.
#include <algorithm>
#include <cctype>
#include <string>

namespace tolvane::alpaca {

inline std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace tolvane::alpaca
