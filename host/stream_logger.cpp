/*
 * Stamps each log entry with UTC time and writes it to a descriptor, either standard error or a
 * file opened for appending. The constructor settles the descriptor and whether the logger must
 * close it; a failed open leaves it negative, and logLine then refuses every line. Entries are
 * built before the mutex is taken, which guards the writing and the stored write error.
 */
#include "host/stream_logger.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "host/civil_time.h"

namespace tolvane::host {
namespace {

// A descriptor no program started from here inherits.
#ifdef _WIN32
constexpr int NotInherited = O_NOINHERIT;
#else
constexpr int NotInherited = O_CLOEXEC;
#endif

}  // namespace

std::string isoUtcTimestamp(std::chrono::system_clock::time_point instant) {
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<milliseconds>(instant.time_since_epoch());
    auto wholeSeconds = duration_cast<seconds>(sinceEpoch);
    auto ms = (sinceEpoch - wholeSeconds).count();
    // One millisecond before the epoch arrives as 0 s and -1 ms; borrowing a second makes it -1 s
    // and 999 ms, which prints as 23:59:59.999.
    if (ms < 0) {  // before 1970: floor, not truncate
        ms += 1000;
        wholeSeconds -= seconds(1);
    }
    const std::time_t when = static_cast<std::time_t>(wholeSeconds.count());
    std::tm utc{};
    if (!utcFields(when, utc)) return "(time unknown)";
    char text[96] = {};
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                  static_cast<int>(ms));
    return text;
}

// ownsFd_ stays false, so the destructor leaves the process's standard error open.
StreamLogger::StreamLogger() : fd_(STDERR_FILENO) {}

StreamLogger::StreamLogger(const std::string& path) {
    // O_APPEND puts each write at the current end of the file, so earlier entries survive a
    // restart.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | NotInherited, 0644);
    if (fd_ < 0) {
        openError_ = "cannot open the log file " + path + ": " +
                     std::error_code(errno, std::system_category()).message();
    } else {
        ownsFd_ = true;
    }
}

StreamLogger::~StreamLogger() {
    if (ownsFd_) ::close(fd_);
}

int StreamLogger::logLine(const char* text) {
    if (text == nullptr) return logger_error::NullText;
    if (fd_ < 0) return logger_error::NotOpen;
    std::string line = isoUtcTimestamp(std::chrono::system_clock::now()) + " " + text + "\n";
    // One entry per line: a break inside the text would forge a second entry.
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        if (line[i] == '\n' || line[i] == '\r') line[i] = ' ';
    }
    // Held until the whole line is out: write may take only part of it, and another thread's entry
    // could otherwise land in the middle.
    std::lock_guard<std::mutex> hold(mutex_);
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t put = ::write(fd_, line.data() + done, line.size() - done);
        // A signal came before any byte was written, so the same remainder is tried again.
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            // Only the first reason is kept; later failures still return the code but do not
            // overwrite it.
            if (writeError_.empty())
                writeError_ = put < 0 ? std::strerror(errno) : "nothing could be written";
            return logger_error::WriteFailed;
        }
        done += static_cast<std::size_t>(put);
    }
    return 0;
}

}  // namespace tolvane::host
