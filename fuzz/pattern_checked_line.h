#pragma once
// A serial line whose mount answers every well-formed command as a healthy mount
// does (or with a reply the target chose) and stops the run on any other write.
#include <map>
#include <string>

#include "tolvane/x2/host_services.h"

namespace tolvane::fuzz {

class PatternCheckedLine final : public SerialIoInterface {
public:
    explicit PatternCheckedLine(const char* where) : where_(where) {}

    // The mount answers command (exactly this text) with reply instead.
    void answer(const std::string& command, const std::string& reply) { answers_[command] = reply; }

    int open(const char*, int&, int&, const char*) override { return 0; }
    int close() override { return 0; }
    int postWrite() override { return 0; }
    int preWrite() override {
        pending_.clear();
        return 0;
    }
    int read(char* buffer, int countWanted, int& countReceived, int& timeoutMs) override;
    int write(const char* buffer, int& count, int& countWritten) override;

    int commandsWritten() const { return written_; }

private:
    const char* where_;
    std::map<std::string, std::string> answers_;
    std::string pending_;
    int written_ = 0;
};

}  // namespace tolvane::fuzz
