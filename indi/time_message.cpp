// TIME_UTC as the base class would read it: a UTC time with nothing after it,
// and an offset that is a number of hours.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "indi/message_guard.h"

namespace tolvane::indi {
namespace {

// year, separator, month, separator, day, 'T', hours:minutes, then optional
// :seconds (a fraction too) and a closing Z; the end of the text after that.
bool isUtcTime(const char* text) {
    int year = 0, month = 0, day = 0, hours = 0, minutes = 0, used = 0;
    char first = 0, second = 0;
    if (std::sscanf(text, "%4d%c%2d%c%2dT%2d:%2d%n", &year, &first, &month, &second, &day, &hours,
                    &minutes, &used) != 7)
        return false;
    if (first != second || std::strchr("-/:", first) == nullptr) return false;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hours > 23 || minutes > 59) return false;
    const char* rest = text + used;
    if (*rest == ':') {
        char* end = nullptr;
        const double seconds = std::strtod(rest + 1, &end);
        if (end == rest + 1 || !(seconds >= 0.0 && seconds < 61.0)) return false;
        rest = end;
    }
    if (*rest == 'Z') ++rest;
    return *rest == '\0';
}

bool isHours(const char* text) {
    char* end = nullptr;
    const double hours = std::strtod(text, &end);
    while (end != text && (*end == ' ' || *end == '\t')) ++end;
    return end != text && *end == '\0' && std::isfinite(hours);
}

}  // namespace

std::string timeMessageProblem(char* texts[], char* names[], int n) {
    for (int i = 0; i < n; ++i) {
        if (names[i] == nullptr || texts[i] == nullptr) continue;
        std::string shown = texts[i];
        if (shown.size() > 40) shown = shown.substr(0, 40) + "...";
        if (std::strcmp(names[i], "UTC") == 0 && !isUtcTime(texts[i]))
            return "UTC takes a time as YYYY-MM-DDTHH:MM:SS, not \"" + shown + "\"";
        if (std::strcmp(names[i], "OFFSET") == 0 && !isHours(texts[i]))
            return "OFFSET takes a number of hours from UTC, not \"" + shown + "\"";
    }
    return "";
}

}  // namespace tolvane::indi
