/*
 * Writes each note as one prefixed line to standard output, unless quiet, and to the log file if
 * it opened; the mutex keeps both outputs in the same order across threads.
 */
#include "alpaca/server_log.h"

#include <cstdio>

namespace tolvane::alpaca {

ServerLog::ServerLog(bool quiet, const std::string& logPath, std::string& problem)
    : quiet_(quiet) {
    if (logPath.empty()) return;
    file_ = std::make_unique<host::StreamLogger>(logPath);
    if (!file_->isOpen()) {
        // The reason is copied out before reset() destroys the logger that gave it.
        problem = file_->openError();
        file_.reset();
    }
}

void ServerLog::note(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!quiet_) {
        std::printf("tolvane-alpaca: %s\n", text.c_str());
        std::fflush(stdout);
    }
    if (file_) file_->logLine(("tolvane-alpaca: " + text).c_str());
}

}  // namespace tolvane::alpaca
