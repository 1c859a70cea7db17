/*
 * Judges an offset's text in stages, number first and shape last, so an out-of-range number is
 * reported as such even when its sign is missing.
 */
#include "protocol/utc_offset_range.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace tolvane {
namespace {

constexpr std::size_t MostOffsetDigits = 3;

bool isSign(char character) { return character == '+' || character == '-'; }

bool signAndDigitsOnly(const char* text) {
    if (!isSign(text[0])) return false;
    const std::size_t digits = std::strlen(text + 1);
    if (digits < 1 || digits > MostOffsetDigits) return false;
    // The cast matters: isdigit is undefined for a negative char.
    for (std::size_t i = 1; i <= digits; ++i)
        if (std::isdigit(static_cast<unsigned char>(text[i])) == 0) return false;
    return true;
}

}  // namespace

UtcOffsetVerdict judgeUtcOffset(const char* text) {
    if (text == nullptr) return UtcOffsetVerdict::Malformed;
    // strtol reads as atoi does, but saturates instead of overflowing.
    const long minutes = std::strtol(text, nullptr, 10);
    // strtol ignores trailing text, so "+60x" counts as 60 here and is only found malformed by the
    // last check.
    if (minutes > UtcOffsetMaxMinutes || minutes < UtcOffsetMinMinutes)
        return UtcOffsetVerdict::OutOfRange;
    if (!isSign(text[0])) return UtcOffsetVerdict::MissingSign;
    if (!signAndDigitsOnly(text)) return UtcOffsetVerdict::Malformed;
    return UtcOffsetVerdict::Acceptable;
}

}  // namespace tolvane
