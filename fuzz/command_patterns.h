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
};

// The pattern the command matches, or null.
const CommandPattern* patternOf(std::string_view command);

// Stops the run with the command shown, so the fuzzer keeps the input.
[[noreturn]] void reportMalformed(std::string_view command, const char* where);

}  // namespace tolvane::fuzz
