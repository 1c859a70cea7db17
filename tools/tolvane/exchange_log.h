#pragma once
// Every exchange with the mount, time-stamped, for a user to send when asking for
// help: what was sent, what came back, and how a call on the line failed.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tolvane/x2/host_services.h"

namespace tolvane::cli {

class ExchangeLog {
public:
    void addSink(std::unique_ptr<LoggerInterface> sink) { sinks_.push_back(std::move(sink)); }
    bool empty() const { return sinks_.empty(); }

    void opened(const std::string& port, int baudRate, int result);
    void sent(std::string_view bytes, int result);
    void received(std::string_view bytes, int wanted, int result);

private:
    void line(const std::string& text);
    std::vector<std::unique_ptr<LoggerInterface>> sinks_;
};

}  // namespace tolvane::cli
