#pragma once
// A time-stamped record of both directions of the line: one line per command the
// host sent, per reply, per event, each with the UTC time it happened.
#include "sim/sim_clock.h"

#include <chrono>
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
    // "2026-12-21T07:40:12.345678Z host>  :GLS#" or "mount< "; bytes outside
    // printable ASCII as \xNN. sinceStart counts from the log's making.
    void record(SimTime sinceStart, bool fromHost, std::string_view bytes,
                std::string_view note = {});

private:
    void writeLine(double unixSeconds, bool fromHost, std::string_view bytes,
                   std::string_view note);

    const std::chrono::system_clock::time_point madeAt_ = std::chrono::system_clock::now();
    std::mutex mutex_;
    std::FILE* file_ = nullptr;
    std::string openError_;
};

// Printable form of wire bytes.
std::string printableBytes(std::string_view bytes);

// One line of a wire log read back: the bytes as printed, "" on a line that
// carries only a note.
struct WireLogLine {
    double seconds = 0.0;  // since 1970, UTC
    bool fromHost = false;
    std::string bytes;
};
std::vector<WireLogLine> readWireLog(const std::string& path);

}  // namespace tolvane::sim
