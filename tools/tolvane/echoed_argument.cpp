/*
 * Makes text of unknown content fit to repeat in a message. shownText walks the bytes and asks
 * printableCharacter at each position: a printable character is copied whole, and otherwise one
 * byte is escaped, so the walk moves on with every turn whatever the input. The public functions
 * differ in whether they cut the text, quote it or replace it inside a sentence.
 */
#include "tools/tolvane/echoed_argument.h"

#include <cstdio>

namespace tolvane::cli {
namespace {

// The length of the UTF-8 character at text[at] that is printable; 0 for anything else.
std::size_t printableCharacter(std::string_view text, std::size_t at) {
    // Where char is signed, bytes from 0x80 up would be negative and fail the comparisons below.
    const auto byte = [&](std::size_t index) {
        return static_cast<unsigned char>(text[index]);
    };
    const unsigned char lead = byte(at);
    if (lead >= 0x20 && lead < 0x7f) return 1;
    std::size_t length = 0;
    unsigned long point = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        point = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        point = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        point = lead & 0x07;
    } else {
        return 0;
    }
    // A character cut off by the end of the text is caught before its missing bytes are read.
    if (at + length > text.size()) return 0;
    for (std::size_t index = 1; index < length; ++index) {
        if ((byte(at + index) & 0xc0) != 0x80) return 0;
        // Each further byte adds six bits: for "°", c2 b0, 0x02 shifted by six plus 0x30 is 0xb0.
        point = (point << 6) | (byte(at + index) & 0x3f);
    }
    // Indexed by length, to refuse a character written with more bytes than it needs: e0 80 80
    // gives 0, below 0x800.
    const unsigned long lowest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool surrogate = point >= 0xd800 && point <= 0xdfff;
    const bool c1Control = point >= 0x80 && point <= 0x9f;
    if (point < lowest[length] || point > 0x10ffff || surrogate || c1Control) return 0;
    return length;
}

// Escaped, and cut after longest characters.
std::string shownText(std::string_view typed, std::size_t longest) {
    std::string shown;
    std::size_t characters = 0;
    for (std::size_t at = 0; at < typed.size();) {
        // Tested only while text is left, so exactly 60 characters stay without "…". An escaped
        // byte counts as one character, though it takes four columns.
        if (characters == longest) return shown + "…";
        const std::size_t length = printableCharacter(typed, at);
        if (length > 0) {
            shown.append(typed.substr(at, length));
            at += length;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x",
                          static_cast<unsigned char>(typed[at]));
            shown += escaped;
            ++at;
        }
        ++characters;
    }
    return shown;
}

}  // namespace

std::string echoed(std::string_view typed) { return shownText(typed, LongestEcho); }

std::string escaped(std::string_view text) { return shownText(text, std::string_view::npos); }

std::string quotedEcho(std::string_view typed) { return "\"" + echoed(typed) + "\""; }

std::string echoedWithin(std::string sentence, const std::string& typed) {
    if (typed.empty()) return sentence;
    const std::string shown = echoed(typed);
    // Going on behind the replacement is what ends the loop: a plain path equals its echo and
    // would otherwise be found at the same place again and again.
    for (std::size_t at = sentence.find(typed); at != std::string::npos;
         at = sentence.find(typed, at + shown.size()))
        sentence.replace(at, typed.size(), shown);
    return sentence;
}

}  // namespace tolvane::cli
