#pragma once
// The serial service handed to the driver: every call goes to the real port, and
// the first failure since the last look is kept, so that a failed host call can say
// what went wrong on the line (the driver reports only CommandFailed).
#include <memory>
#include <string>

#include "tolvane/x2/host_services.h"
#include "tools/tolvane/exchange_log.h"

namespace tolvane::cli {

// What the line did since it was last cleared; shared by the port and the session.
struct LineRecord {
    int firstError = 0;         // the first non-zero result of a serial call
    bool replyMissing = false;  // a read came back with fewer bytes than wanted
    // The last command the mount answered with one character other than "1": its refusal.
    std::string refusedCommand;
    bool longReplyRead = false;  // a whole reply of more than one character came back
    void clear() { *this = LineRecord{}; }
};

class ObservedSerialPort final : public SerialIoInterface {
public:
    // Each exchange also goes to log, when it has sinks.
    ObservedSerialPort(std::unique_ptr<SerialIoInterface> port, std::shared_ptr<LineRecord> record,
                       std::unique_ptr<ExchangeLog> log = nullptr);

    int open(const char* portName, int& baudRate, int& parity, const char* options) override;
    int close() override;
    int postWrite() override;
    int preWrite() override;
    int read(char* buffer, int countWanted, int& countReceived, int& timeoutMs) override;
    int write(const char* buffer, int& count, int& countWritten) override;

private:
    int noted(int result);

    std::unique_ptr<SerialIoInterface> port_;
    std::shared_ptr<LineRecord> record_;
    std::string lastCommand_;
    std::unique_ptr<ExchangeLog> log_;
};

}  // namespace tolvane::cli
