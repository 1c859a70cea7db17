#include "tools/tolvane/observed_serial_port.h"

namespace tolvane::cli {

ObservedSerialPort::ObservedSerialPort(std::unique_ptr<SerialIoInterface> port,
                                       std::shared_ptr<LineRecord> record)
    : port_(std::move(port)), record_(std::move(record)) {}

int ObservedSerialPort::noted(int result) {
    if (result != 0 && record_->firstError == 0) record_->firstError = result;
    return result;
}

int ObservedSerialPort::open(const char* portName, int& baudRate, int& parity,
                             const char* options) {
    return noted(port_->open(portName, baudRate, parity, options));
}

// Closing is the driver's clean-up after a failure: it must not hide the failure.
int ObservedSerialPort::close() { return port_->close(); }

int ObservedSerialPort::postWrite() { return noted(port_->postWrite()); }

int ObservedSerialPort::preWrite() { return noted(port_->preWrite()); }

int ObservedSerialPort::read(char* buffer, int countWanted, int& countReceived, int& timeoutMs) {
    const int result = noted(port_->read(buffer, countWanted, countReceived, timeoutMs));
    if (result == 0 && countReceived < countWanted) record_->replyMissing = true;
    return result;
}

int ObservedSerialPort::write(const char* buffer, int& count, int& countWritten) {
    return noted(port_->write(buffer, count, countWritten));
}

}  // namespace tolvane::cli
