#pragma once
// Every command of the mount's language as the exact pattern of its text, with
// the reply a healthy mount gives. A written command that matches no pattern is
// malformed: the fuzz targets stop on it.
#include <string>
#include <string_view>

namespace tolvane::fuzz {

struct CommandPattern {
    const char* pattern;  // ECMAScript regular expression of the whole command
    const char* reply;    // what a healthy mount answers; empty: nothing (manual moves)
    // The command's number (its digits after the head, with their sign) lies in
    // lowest..highest, the mount's own range; both 0: no number to check.
    long long lowest = 0;
    long long highest = 0;
};

// The pattern the command matches with its number in range, or null.
const CommandPattern* patternOf(std::string_view command);

// Stops the run with the command shown, so the fuzzer keeps the input.
[[noreturn]] void reportMalformed(std::string_view command, const char* where);

}  // namespace tolvane::fuzz
