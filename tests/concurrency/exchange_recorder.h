#pragma once
// A serial line that notices when two host threads share one exchange: the thread
// whose pre-write opened the exchange must make every call up to the next pre-write.
// Relaxed atomics only, so the recorder adds no ordering that could hide a race.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include "tolvane/x2/host_services.h"

namespace tolvane::testing {

class ExchangeRecorder final : public SerialIoInterface {
public:
    // onWrite runs before every write reaches the line (a test moves its clock there).
    ExchangeRecorder(std::unique_ptr<SerialIoInterface> line, std::function<void()> onWrite)
        : line_(std::move(line)), onWrite_(std::move(onWrite)) {}

    int open(const char* portName, int& baudRate, int& parity, const char* options) override {
        return line_->open(portName, baudRate, parity, options);
    }
    int close() override { return line_->close(); }
    int preWrite() override {
        owner_.store(std::this_thread::get_id(), std::memory_order_relaxed);
        exchanges_.fetch_add(1, std::memory_order_relaxed);
        return line_->preWrite();
    }
    int write(const char* buffer, int& count, int& countWritten) override {
        checkOwner();
        if (onWrite_) onWrite_();
        return line_->write(buffer, count, countWritten);
    }
    int postWrite() override {
        checkOwner();
        return line_->postWrite();
    }
    int read(char* buffer, int countWanted, int& countReceived, int& timeoutMs) override {
        checkOwner();
        return line_->read(buffer, countWanted, countReceived, timeoutMs);
    }

    std::uint64_t exchanges() const { return exchanges_.load(std::memory_order_relaxed); }
    // Calls made by a thread other than the one whose exchange was open.
    std::uint64_t strayCalls() const { return strayCalls_.load(std::memory_order_relaxed); }

private:
    void checkOwner() {
        if (owner_.load(std::memory_order_relaxed) != std::this_thread::get_id())
            strayCalls_.fetch_add(1, std::memory_order_relaxed);
    }

    std::unique_ptr<SerialIoInterface> line_;
    std::function<void()> onWrite_;
    std::atomic<std::thread::id> owner_{};
    std::atomic<std::uint64_t> exchanges_{0};
    std::atomic<std::uint64_t> strayCalls_{0};
};

}  // namespace tolvane::testing
