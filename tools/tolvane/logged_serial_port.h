#pragma once
// The serial service handed to the driver: every call goes to the real port,
// and each exchange to the exchange log. Why a call failed is the plug-in's to say.
#include <memory>

#include "tolvane/x2/host_services.h"
#include "tools/tolvane/exchange_log.h"

namespace tolvane::cli {

class LoggedSerialPort final : public SerialIoInterface {
public:
    // Each exchange also goes to log, when it has sinks.
    LoggedSerialPort(std::unique_ptr<SerialIoInterface> port,
                     std::unique_ptr<ExchangeLog> log = nullptr);

    int open(const char* portName, int& baudRate, int& parity, const char* options) override;
    int close() override;
    int postWrite() override;
    int preWrite() override;
    int read(char* buffer, int countWanted, int& countReceived, int& timeoutMs) override;
    int write(const char* buffer, int& count, int& countWritten) override;

private:
    std::unique_ptr<SerialIoInterface> port_;
    std::unique_ptr<ExchangeLog> log_;
};

}  // namespace tolvane::cli
