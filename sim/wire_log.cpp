#include "sim/wire_log.h"

#include <cerrno>
#include <chrono>
#include <cstring>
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
    const double seconds = std::chrono::duration<double>(sinceStart).count();
    const std::string shown = printableBytes(bytes);
    std::lock_guard<std::mutex> hold(mutex_);
    std::fprintf(file_, "%12.6f %s %s%s%.*s\n", seconds, fromHost ? "host> " : "mount<",
                 shown.c_str(), note.empty() ? "" : "  -- ", static_cast<int>(note.size()),
                 note.data());
    std::fflush(file_);
}

std::vector<WireLogLine> readWireLog(const std::string& path) {
    std::vector<WireLogLine> lines;
    std::ifstream log(path);
    for (std::string line; std::getline(log, line);) {
        std::istringstream fields(line);
        WireLogLine entry;
        std::string direction;
        if (!(fields >> entry.seconds >> direction)) continue;
        if (direction != "host>" && direction != "mount<") continue;
        entry.fromHost = direction == "host>";
        std::string rest;
        std::getline(fields, rest);
        const std::size_t start = rest.find_first_not_of(' ');
        if (start != std::string::npos && rest.compare(start, 3, "-- ") != 0)
            entry.bytes = rest.substr(start, rest.find("  -- ", start) - start);
        lines.push_back(std::move(entry));
    }
    return lines;
}

}  // namespace tolvane::sim
