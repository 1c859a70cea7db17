/*
 * Forwards each serial call to the wrapped port and notes what passed, so that line time can be
 * worked out afterwards. A write starts a new record, stamped with the cause and speed in force,
 * and the reads that follow add to that same record. The two sums walk the records without
 * touching the port.
 */
#include "bench/wire_counting_port.h"

#include <utility>

namespace tolvane::bench {

WireCountingPort::WireCountingPort(std::unique_ptr<SerialIoInterface> port)
    : port_(std::move(port)) {}

namespace {

// 24 bytes at 9600 baud take 24 * 10 / 9600 = 0.025 s. A speed of 0, as before the first
// successful open, counts as no time.
double secondsOnLine(double bytes, int baud) { return baud > 0 ? bytes * BitsPerByte / baud : 0.0; }

}  // namespace

double WireCountingPort::replyWireSeconds() const {
    double seconds = 0.0;
    for (const WireExchange& exchange : exchanges_)
        seconds += secondsOnLine(exchange.bytesRead, exchange.baud);
    return seconds;
}

double WireCountingPort::timeoutSeconds() const {
    double seconds = 0.0;
    for (const WireExchange& exchange : exchanges_)
        if (exchange.timedOut) seconds += exchange.timeoutMs / 1000.0;
    return seconds;
}

int WireCountingPort::open(const char* portName, int& baudRate, int& parity, const char* options) {
    const int opened = port_->open(portName, baudRate, parity, options);
    // Read after the call, since the port gets baudRate by reference; a failed open keeps the
    // former speed.
    if (opened == 0) baud_ = baudRate;
    return opened;
}

int WireCountingPort::close() { return port_->close(); }
int WireCountingPort::postWrite() { return port_->postWrite(); }
int WireCountingPort::preWrite() { return port_->preWrite(); }

int WireCountingPort::write(const char* buffer, int& count, int& countWritten) {
    const int written = port_->write(buffer, count, countWritten);
    WireExchange exchange;
    exchange.cause = cause_;
    exchange.command.assign(buffer, static_cast<std::size_t>(countWritten > 0 ? countWritten : 0));
    exchange.baud = baud_;
    exchanges_.push_back(std::move(exchange));
    return written;
}

int WireCountingPort::read(char* buffer, int countWanted, int& countReceived, int& timeoutMs) {
    // Copied before the call, which gets timeoutMs by reference and may change it.
    const int waitedMs = timeoutMs;
    const int outcome = port_->read(buffer, countWanted, countReceived, timeoutMs);
    // A read before any write is forwarded but leaves no record.
    if (!exchanges_.empty()) {
        WireExchange& exchange = exchanges_.back();
        exchange.bytesRead += countReceived;
        if (outcome == 0 && countReceived < countWanted) {
            exchange.timedOut = true;
            exchange.timeoutMs = waitedMs;
        }
    }
    return outcome;
}

}  // namespace tolvane::bench
