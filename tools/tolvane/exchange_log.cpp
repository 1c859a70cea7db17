/*
 * Writes serial port traffic as readable lines, one per open, send or receive, to every sink held.
 * Each event builds its text, adds a failure note when the result is not 0, and goes through line.
 */
#include "tools/tolvane/exchange_log.h"

#include "host/serial_errors.h"
#include "sim/wire_log.h"

namespace tolvane::cli {
namespace {

std::string failureNote(int result) {
    if (result == 0) return "";
    return " (failed: " + std::string(host::serialErrorText(result)) + ", code " +
           std::to_string(result) + ")";
}

}  // namespace

void ExchangeLog::line(const std::string& text) {
    for (const auto& sink : sinks_) sink->logLine(text.c_str());
}

void ExchangeLog::opened(const std::string& port, int baudRate, int result) {
    // With no sink to write to, returns before any text is built.
    if (empty()) return;
    line("open " + port + " at " + std::to_string(baudRate) + " baud" + failureNote(result));
}

void ExchangeLog::sent(std::string_view bytes, int result) {
    if (empty()) return;
    line("sent     " + sim::printableBytes(bytes) + failureNote(result));
}

void ExchangeLog::received(std::string_view bytes, int wanted, int result) {
    if (empty()) return;
    std::string text = "received " + sim::printableBytes(bytes);
    // A reply of 5 bytes where 8 were wanted adds "(5 of 8 bytes: no full reply in time)".
    if (static_cast<int>(bytes.size()) < wanted)
        text += " (" + std::to_string(bytes.size()) + " of " + std::to_string(wanted) +
                " bytes: no full reply in time)";
    line(text + failureNote(result));
}

}  // namespace tolvane::cli
