/*
 * Keeps what the driver logs or displays, so a test can read it back. The logger guards its lines
 * with a mutex and gives out a copy, so a test can look while another thread is logging; the text
 * sink has no lock.
 */
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "tolvane/x2/host_services.h"
#include "tests/support/destruction_log.h"

namespace tolvane::testing {

class FakeLogger final : public LoggerInterface {
public:
    explicit FakeLogger(DestructionLog* log = nullptr) : log_(log) {}
    ~FakeLogger() override { noteDestruction(log_, "logger"); }
    int logLine(const char* text) override {
        std::lock_guard<std::mutex> lock(mutex_);
        // The text is copied into a std::string, so it must not be null.
        lines_.push_back(text);
        return 0;
    }
    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    DestructionLog* log_;
};

// Keeps the last text it was given and how often it was set.
class FakeTextSink final : public TextOutInterface {
public:
    void setText(const char* value) override {
        text = value;
        ++sets;
    }
    std::string text;
    int sets = 0;
};

}  // namespace tolvane::testing
