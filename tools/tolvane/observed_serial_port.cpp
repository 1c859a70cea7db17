/*
 * Wraps a real serial port: each call is forwarded and its result handed back unchanged, while
 * what went wrong is noted in a LineRecord shared through a shared_ptr. A write keeps its bytes,
 * so that a one-character answer read later can be tied to the command it refused. Opens, reads
 * and writes also go to the log, failed ones included.
 */
#include "tools/tolvane/observed_serial_port.h"

namespace tolvane::cli {

ObservedSerialPort::ObservedSerialPort(std::unique_ptr<SerialIoInterface> port,
                                       std::shared_ptr<LineRecord> record,
                                       std::unique_ptr<ExchangeLog> log)
    : port_(std::move(port)),
      record_(std::move(record)),
      log_(log ? std::move(log) : std::make_unique<ExchangeLog>()) {}

// Later errors don't replace the first: results 0, 5, 7 leave firstError at 5 until the record is
// cleared.
int ObservedSerialPort::noted(int result) {
    if (result != 0 && record_->firstError == 0) record_->firstError = result;
    return result;
}

int ObservedSerialPort::open(const char* portName, int& baudRate, int& parity,
                             const char* options) {
    // The port takes baudRate by reference and may change it; the log gets the rate asked for.
    const int baud = baudRate;
    const int result = noted(port_->open(portName, baudRate, parity, options));
    log_->opened(portName != nullptr ? portName : "", baud, result);
    return result;
}

// Closing is the driver's clean-up after a failure: it must not hide the failure.
int ObservedSerialPort::close() { return port_->close(); }

int ObservedSerialPort::postWrite() { return noted(port_->postWrite()); }

int ObservedSerialPort::preWrite() { return noted(port_->preWrite()); }

int ObservedSerialPort::read(char* buffer, int countWanted, int& countReceived, int& timeoutMs) {
    const int result = noted(port_->read(buffer, countWanted, countReceived, timeoutMs));
    // Short reads are sorted out first, so buffer[0] below is looked at only when a byte has
    // arrived.
    if (result == 0 && countReceived < countWanted) {
        record_->replyMissing = true;
    } else if (result == 0 && countWanted == 1) {
        if (buffer[0] != '1') record_->refusedCommand = lastCommand_;
    } else if (result == 0 && countWanted > 1) {
        record_->longReplyRead = true;
    }
    const bool bytesValid = buffer != nullptr && countReceived > 0 && countReceived <= countWanted;
    log_->received(bytesValid ? std::string_view(buffer, static_cast<std::size_t>(countReceived))
                              : std::string_view(),
                   countWanted, result);
    return result;
}

int ObservedSerialPort::write(const char* buffer, int& count, int& countWritten) {
    // An empty write leaves the previous command in place.
    if (buffer != nullptr && count > 0)
        lastCommand_.assign(buffer, static_cast<std::size_t>(count));
    const int asked = count;
    const int result = noted(port_->write(buffer, count, countWritten));
    const bool bytesValid = buffer != nullptr && asked > 0;
    log_->sent(
        bytesValid ? std::string_view(buffer, static_cast<std::size_t>(asked)) : std::string_view(),
        result);
    return result;
}

}  // namespace tolvane::cli
