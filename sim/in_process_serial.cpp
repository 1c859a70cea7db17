/*
 * Carries the driver's serial calls to a simulated mount held in the same process. A write hands
 * its bytes to the mount, which queues its replies before the call returns, and a read collects
 * them as the mount's clock reaches their arrival times. Each open remembers the port's
 * generation, and later calls compare it to notice that the port has vanished since.
 */
#include "sim/in_process_serial.h"

#include <chrono>
#include <cstring>
#include <string>
#include <utility>

namespace tolvane::sim {

InProcessSerial::InProcessSerial(std::shared_ptr<MountSimulator> mount)
    : mount_(std::move(mount)) {}

InProcessSerial::~InProcessSerial() {
    if (open_) mount_->closeLine();
}

int InProcessSerial::handleState() const {
    if (!open_) return InProcessPortNotOpen;
    // A port that vanished and came back has a new generation, so an old handle keeps failing
    // until it is opened again.
    if (mount_->portGeneration() != openedGeneration_) return InProcessPortVanished;
    return 0;
}

int InProcessSerial::open(const char* portName, int& baudRate, int& parity, const char* options) {
    (void)portName;
    (void)parity;
    (void)options;
    if (open_) close();
    if (!mount_->openLine(baudRate)) return InProcessPortMissing;
    openedGeneration_ = mount_->portGeneration();
    open_ = true;
    return 0;
}

int InProcessSerial::close() {
    if (!open_) return 0;
    open_ = false;
    // A stale handle must not close a line that was opened after the port came back.
    if (mount_->portGeneration() == openedGeneration_) mount_->closeLine();
    return 0;
}

int InProcessSerial::postWrite() { return handleState(); }

int InProcessSerial::preWrite() {
    if (const int error = handleState()) return error;
    mount_->dropArrived();
    return 0;
}

int InProcessSerial::write(const char* buffer, int& count, int& countWritten) {
    countWritten = 0;
    if (!buffer || count < 0) return InProcessBadArgument;
    if (const int error = handleState()) return error;
    mount_->receive(std::string_view(buffer, static_cast<std::size_t>(count)));
    countWritten = count;
    return 0;
}

int InProcessSerial::read(char* buffer, int countWanted, int& countReceived, int& timeoutMs) {
    countReceived = 0;
    if (!buffer || countWanted < 0) return InProcessBadArgument;
    SimClock& clock = mount_->clock();
    // A negative time-out counts as 0: one pass that takes what has already arrived.
    const SimTime deadline = clock.now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    while (true) {
        if (const int error = handleState()) return error;
        const std::string arrived =
            mount_->takeArrived(static_cast<std::size_t>(countWanted - countReceived));
        std::memcpy(buffer + countReceived, arrived.data(), arrived.size());
        countReceived += static_cast<int>(arrived.size());
        // Running out of time is no error; the caller sees countReceived below countWanted.
        if (countReceived == countWanted || clock.now() >= deadline) return 0;
        const std::optional<SimTime> next = mount_->nextArrival();
        clock.waitUntil(next && *next < deadline ? *next : deadline);
    }
}

}  // namespace tolvane::sim
