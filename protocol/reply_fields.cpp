/*
 * Reads numbers from a zero-terminated reply by copying up to 32 characters into a zeroed local
 * buffer for strtol or strtod.
 */
#include "protocol/reply_fields.h"

#include <cstdlib>
#include <cstring>

namespace tolvane::reply {
namespace {

constexpr int MaxFieldWidth = 32;

void cutField(const char* reply, int position, int width, char (&field)[MaxFieldWidth + 1]) {
    std::memset(field, 0, sizeof field);
    if (width > MaxFieldWidth) width = MaxFieldWidth;
    // Stops at the reply's end, but position itself must already lie within the text.
    for (int i = 0; i < width && reply[position + i] != '\0'; ++i) field[i] = reply[position + i];
}

}  // namespace

int fieldAsInt(const char* reply, int position, int width) {
    char field[MaxFieldWidth + 1];
    cutField(reply, position, width, field);
    // With "12345", position 1 and width 2 give 23.
    const long value = std::strtol(field, nullptr, 10);
    return static_cast<int>(value);
}

double fieldAsDouble(const char* reply, int position, int width) {
    char field[MaxFieldWidth + 1];
    cutField(reply, position, width, field);
    return std::strtod(field, nullptr);
}

}  // namespace tolvane::reply
