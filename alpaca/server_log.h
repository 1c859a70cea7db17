#pragma once
// The server's own lines (the link opened, lost, linked again, closed): on
// standard output unless -q, and in the --log file beside the plug-in's lines.
#include <memory>
#include <mutex>
#include <string>

#include "host/stream_logger.h"

namespace tolvane::alpaca {

class ServerLog {
public:
    // logPath "" for none; problem set when it cannot be opened.
    ServerLog(bool quiet, const std::string& logPath, std::string& problem);

    void note(const std::string& text);

private:
    bool quiet_;
    std::unique_ptr<host::StreamLogger> file_;
    std::mutex mutex_;
};

}  // namespace tolvane::alpaca
