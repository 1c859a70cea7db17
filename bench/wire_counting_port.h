#pragma once
// A serial service in front of another that keeps a record of every exchange:
// the command, the bytes both ways, the line's speed, and whether the read timed out.
#include <memory>
#include <string>
#include <vector>

#include "tolvane/x2/host_services.h"

namespace tolvane::bench {

inline constexpr int BitsPerByte = 10;  // start, eight data bits, stop

struct WireExchange {
    std::string cause;    // what the host was doing when it happened
    std::string command;  // the bytes written
    int bytesRead = 0;
    int baud = 0;
    bool timedOut = false;  // fewer bytes than wanted came back
    int timeoutMs = 0;
};

class WireCountingPort final : public SerialIoInterface {
public:
    explicit WireCountingPort(std::unique_ptr<SerialIoInterface> port);

    // Labels the exchanges from now on.
    void setCause(std::string cause) { cause_ = std::move(cause); }
    const std::vector<WireExchange>& exchanges() const { return exchanges_; }
    void clear() { exchanges_.clear(); }

    // Time the recorded replies take on the line at their speed.
    double replyWireSeconds() const;
    // Time the recorded reads spent waiting out their time-outs.
    double timeoutSeconds() const;

    int open(const char* portName, int& baudRate, int& parity, const char* options) override;
    int close() override;
    int postWrite() override;
    int preWrite() override;
    int read(char* buffer, int countWanted, int& countReceived, int& timeoutMs) override;
    int write(const char* buffer, int& count, int& countWritten) override;

private:
    std::unique_ptr<SerialIoInterface> port_;
    std::string cause_;
    int baud_ = 0;
    std::vector<WireExchange> exchanges_;
};

}  // namespace tolvane::bench
