#pragma once
// A time-stamped record of both directions of the line, one line per transfer.
#include "sim/sim_clock.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tolvane::sim {

class WireLog {
public:
    // An empty path logs nothing. The file is opened for appending.
    explicit WireLog(const std::string& path);
    ~WireLog();
    WireLog(const WireLog&) = delete;
    WireLog& operator=(const WireLog&) = delete;

    bool enabled() const { return file_ != nullptr; }
    // Why the file given could not be opened; "" when it was, or none was given.
    const std::string& openError() const { return openError_; }
    // "  12.345678 host> :GLS#" or "mount<"; bytes outside printable ASCII as \xNN.
    void record(SimTime sinceStart, bool fromHost, std::string_view bytes,
                std::string_view note = {});

private:
    std::mutex mutex_;
    std::FILE* file_ = nullptr;
    std::string openError_;
};

// Printable form of wire bytes.
std::string printableBytes(std::string_view bytes);

// One line of a wire log read back: the bytes as printed, "" on a line that
// carries only a note.
struct WireLogLine {
    double seconds = 0.0;
    bool fromHost = false;
    std::string bytes;
};
std::vector<WireLogLine> readWireLog(const std::string& path);

}  // namespace tolvane::sim
