/*
 * Writes traffic on the line to a text file and reads such a file back. record stamps the bytes,
 * splits what the host sent into commands and hands each piece to writeLine, which prints it in
 * escaped form. readWireLog parses the same layout, so a change to the format in writeLine has to
 * be matched there and in readStamp.
 */
#include "sim/wire_log.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

namespace tolvane::sim {

WireLog::WireLog(const std::string& path) {
    if (path.empty()) return;
    file_ = std::fopen(path.c_str(), "a");
    if (file_ == nullptr)
        openError_ = "the wire log " + path + " cannot be opened: " + std::strerror(errno);
}

WireLog::~WireLog() {
    if (file_) std::fclose(file_);
}

std::string printableBytes(std::string_view bytes) {
    std::string text;
    for (unsigned char c : bytes) {
        // The backslash is escaped too, as \x5c, so a literal one cannot be mistaken for the start
        // of an escape.
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            text.push_back(static_cast<char>(c));
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            text += escaped;
        }
    }
    return text;
}

void WireLog::record(SimTime sinceStart, bool fromHost, std::string_view bytes,
                     std::string_view note) {
    if (!file_) return;
    // The wall clock is read once, when the log is made; later stamps add elapsed time to it, so a
    // change of the system time does not disturb them.
    const double unixSeconds =
        std::chrono::duration<double>(madeAt_.time_since_epoch()).count() +
        std::chrono::duration<double>(sinceStart).count();
    std::lock_guard<std::mutex> hold(mutex_);
    // What the host wrote at once may hold several commands: each gets its line.
    std::size_t start = 0;
    while (fromHost && start < bytes.size()) {
        const std::size_t end = bytes.find('#', start);
        // The last piece is left to the call after the loop: ":GLS#:GEP#" writes its first command
        // here and its second below. That call also covers an unfinished command and an event with
        // a note but no bytes.
        if (end == std::string_view::npos || end + 1 == bytes.size()) break;
        writeLine(unixSeconds, fromHost, bytes.substr(start, end + 1 - start), note);
        start = end + 1;
    }
    writeLine(unixSeconds, fromHost, bytes.substr(start), note);
    std::fflush(file_);
}

void WireLog::writeLine(double unixSeconds, bool fromHost, std::string_view bytes,
                        std::string_view note) {
    const std::time_t whole = static_cast<std::time_t>(std::floor(unixSeconds));
    // Rounding can reach a full million: a fraction of 0.9999997 gives 1,000,000 microseconds,
    // which would print seven digits, so it is carried into the seconds.
    long micros = std::lround((unixSeconds - static_cast<double>(whole)) * 1e6);
    std::time_t shownWhole = whole;
    if (micros >= 1000000) {
        micros -= 1000000;
        ++shownWhole;
    }
    std::tm utc{};
    ::gmtime_r(&shownWhole, &utc);
    char stamp[40];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &utc);
    const std::string shown = printableBytes(bytes);
    std::fprintf(file_, "%s.%06ldZ %s %s%s%.*s\n", stamp, micros, fromHost ? "host> " : "mount<",
                 shown.c_str(), note.empty() ? "" : "  -- ", static_cast<int>(note.size()),
                 note.data());
}

namespace {

// "2026-12-21T07:40:12.345678Z" as seconds since 1970; false for anything else.
bool readStamp(const std::string& text, double& unixSeconds) {
    std::tm utc{};
    int year = 0, month = 0;
    double seconds = 0.0;
    char zone = 0;
    // The seconds are read as a fraction and added after timegm, because tm holds whole seconds.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%lf%c", &year, &month, &utc.tm_mday,
                    &utc.tm_hour, &utc.tm_min, &seconds, &zone) != 7 ||
        zone != 'Z')
        return false;
    utc.tm_year = year - 1900;
    utc.tm_mon = month - 1;
    utc.tm_sec = 0;
    unixSeconds = static_cast<double>(::timegm(&utc)) + seconds;
    return true;
}

}  // namespace

std::vector<WireLogLine> readWireLog(const std::string& path) {
    std::vector<WireLogLine> lines;
    std::ifstream log(path);
    for (std::string line; std::getline(log, line);) {
        std::istringstream fields(line);
        WireLogLine entry;
        std::string stamp;
        std::string direction;
        // Lines that do not parse are skipped rather than ending the read.
        if (!(fields >> stamp >> direction) || !readStamp(stamp, entry.seconds)) continue;
        if (direction != "host>" && direction != "mount<") continue;
        entry.fromHost = direction == "host>";
        std::string rest;
        std::getline(fields, rest);
        const std::size_t start = rest.find_first_not_of(' ');
        // On a line with no bytes the first text after the direction is the note's own "-- ", and
        // bytes stays empty. Otherwise the bytes end where the two spaces before a note begin, or
        // at the end of the line.
        if (start != std::string::npos && rest.compare(start, 3, "-- ") != 0)
            entry.bytes = rest.substr(start, rest.find("  -- ", start) - start);
        lines.push_back(std::move(entry));
    }
    return lines;
}

}  // namespace tolvane::sim
