#pragma once
// A serial service that plays a healthy, tracking mount from a fixed table and
// never allocates, so that a benchmark's allocation count is the driver's alone.
// It counts the commands written: one per exchange.
#include <cstdint>

#include "tolvane/x2/host_services.h"

namespace tolvane::bench {

class QuietMountPort final : public SerialIoInterface {
public:
    int open(const char* portName, int& baudRate, int& parity, const char* options) override;
    int close() override;
    int postWrite() override;
    int preWrite() override;
    int read(char* buffer, int countWanted, int& countReceived, int& timeoutMs) override;
    int write(const char* buffer, int& count, int& countWritten) override;

    std::uint64_t exchanges() const { return exchanges_; }

private:
    const char* pendingReply_ = "";
    int pendingLength_ = 0;
    std::uint64_t exchanges_ = 0;
};

}  // namespace tolvane::bench
