/*
 * Plays the mount's side of the serial link: a write is matched against the command patterns and
 * leaves one reply pending, which later reads hand out in pieces of the size asked for.
 */
#include "fuzz/pattern_checked_line.h"

#include <algorithm>
#include <cstring>

#include "fuzz/command_patterns.h"

namespace tolvane::fuzz {

int PatternCheckedLine::write(const char* buffer, int& count, int& countWritten) {
    const std::string command(buffer, static_cast<std::size_t>(count));
    const CommandPattern* pattern = patternOf(command);
    if (pattern == nullptr) reportMalformed(command, where_);
    ++written_;
    const auto chosen = answers_.find(command);
    // Assignment, not appending: whatever was left unread of the previous reply is dropped.
    pending_ = chosen != answers_.end() ? chosen->second : pattern->reply;
    countWritten = count;
    return 0;
}

int PatternCheckedLine::read(char* buffer, int countWanted, int& countReceived, int&) {
    // With 3 characters pending and 10 wanted, 3 are given; with none pending the count is 0 and
    // the call still succeeds.
    countReceived = static_cast<int>(
        std::min<std::size_t>(pending_.size(), static_cast<std::size_t>(countWanted)));
    std::memcpy(buffer, pending_.data(), static_cast<std::size_t>(countReceived));
    pending_.erase(0, static_cast<std::size_t>(countReceived));
    return 0;
}

}  // namespace tolvane::fuzz
