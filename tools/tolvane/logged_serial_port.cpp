/*
 * Wraps a serial port: opens, reads and writes go to the inner port first and are then logged with
 * their result, which the caller gets unchanged. The other calls pass straight through and leave
 * no entry.
 */
#include "tools/tolvane/logged_serial_port.h"

namespace tolvane::cli {

// Without a log an ExchangeLog with no sinks stands in, so the methods need no null test.
LoggedSerialPort::LoggedSerialPort(std::unique_ptr<SerialIoInterface> port,
                                   std::unique_ptr<ExchangeLog> log)
    : port_(std::move(port)), log_(log ? std::move(log) : std::make_unique<ExchangeLog>()) {}

int LoggedSerialPort::open(const char* portName, int& baudRate, int& parity,
                           const char* options) {
    // Kept before the call, which takes baudRate by reference and may change it; the log shows the
    // rate asked for.
    const int baud = baudRate;
    const int result = port_->open(portName, baudRate, parity, options);
    log_->opened(portName != nullptr ? portName : "", baud, result);
    return result;
}

int LoggedSerialPort::close() { return port_->close(); }

int LoggedSerialPort::postWrite() { return port_->postWrite(); }

int LoggedSerialPort::preWrite() { return port_->preWrite(); }

int LoggedSerialPort::read(char* buffer, int countWanted, int& countReceived, int& timeoutMs) {
    const int result = port_->read(buffer, countWanted, countReceived, timeoutMs);
    // A count below 1 or above countWanted is not used as a length; the entry then has no bytes
    // but still the result.
    const bool bytesValid = buffer != nullptr && countReceived > 0 && countReceived <= countWanted;
    log_->received(bytesValid ? std::string_view(buffer, static_cast<std::size_t>(countReceived))
                              : std::string_view(),
                   countWanted, result);
    return result;
}

int LoggedSerialPort::write(const char* buffer, int& count, int& countWritten) {
    const int asked = count;
    const int result = port_->write(buffer, count, countWritten);
    // The bytes asked for are logged, not countWritten: if 4 of 10 went out, the entry shows all
    // 10.
    const bool bytesValid = buffer != nullptr && asked > 0;
    log_->sent(
        bytesValid ? std::string_view(buffer, static_cast<std::size_t>(asked)) : std::string_view(),
        result);
    return result;
}

}  // namespace tolvane::cli
