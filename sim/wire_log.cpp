#include "sim/wire_log.h"

#include <cerrno>
#include <chrono>
#include <cstring>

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

}  // namespace tolvane::sim
