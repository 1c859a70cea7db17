#pragma once
// The least a program can do to make a given set of exchanges: the terminal opened
// raw at the line's speed, each command written and its reply read, the terminal
// closed. The baseline of the link and of the whole-process figures.
#include <string>
#include <vector>

namespace tolvane::bench {

struct RecordedExchange {
    std::string command;
    int replyLength = 0;
};

// The exchanges in a simulator's wire log, in order: each command the host sent
// and the length of the reply that followed it.
std::vector<RecordedExchange> exchangesInWireLog(const std::string& path);

// Bytes both ways.
std::size_t wireBytes(const std::vector<RecordedExchange>& exchanges);

// Opens device raw at baud, makes the exchanges, closes it; false, with error set,
// when the terminal would not open or a reply did not come within a second.
bool replayRaw(const std::string& device, int baud, const std::vector<RecordedExchange>& exchanges,
               std::string& error);

}  // namespace tolvane::bench
