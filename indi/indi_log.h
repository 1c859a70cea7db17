#pragma once
// The plug-in's log lines, written to the INDI device's log.
#include <string>

#include "tolvane/x2/host_services.h"

namespace tolvane::indi {

class IndiLog final : public LoggerInterface {
public:
    explicit IndiLog(std::string deviceName) : deviceName_(std::move(deviceName)) {}
    int logLine(const char* text) override;

private:
    std::string deviceName_;
};

}  // namespace tolvane::indi
