#pragma once
// Log lines with a UTC time stamp, to standard error or appended to a file.
#include <chrono>
#include <mutex>
#include <string>

#include "tolvane/x2/host_services.h"

namespace tolvane::host {

namespace logger_error {
inline constexpr int NotOpen = 10401;      // the log file could not be opened
inline constexpr int WriteFailed = 10402;  // the line could not be written
inline constexpr int NullText = 10403;
}  // namespace logger_error

// ISO-8601 UTC with milliseconds, e.g. "2026-12-20T22:39:42.123Z".
std::string isoUtcTimestamp(std::chrono::system_clock::time_point instant);

class StreamLogger final : public LoggerInterface {
public:
    // Standard error.
    StreamLogger();
    // Appends to path, creating it; see isOpen and openError.
    explicit StreamLogger(const std::string& path);
    ~StreamLogger() override;
    StreamLogger(const StreamLogger&) = delete;
    StreamLogger& operator=(const StreamLogger&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    const std::string& openError() const { return openError_; }
    // Why the first line that failed could not be written ("" while none failed).
    std::string writeError() const {
        std::lock_guard<std::mutex> hold(mutex_);
        return writeError_;
    }

    // Writes "<time stamp> <text>\n" in one piece; line breaks in text become spaces.
    int logLine(const char* text) override;

private:
    mutable std::mutex mutex_;
    int fd_ = -1;
    bool ownsFd_ = false;
    std::string openError_;
    std::string writeError_;
};

}  // namespace tolvane::host
