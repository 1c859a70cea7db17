/*
 * Joins the mount model to a simulated serial line. Received bytes are framed into commands, each
 * is answered by the model, the fault rules shape the reply, and the result is queued byte by byte
 * with arrival times for the reader to take. One mutex guards line, port, faults and model, so
 * public calls may come from several threads; answer, queueReply and vanishLocked expect it to be
 * held already.
 */
#include "sim/mount_simulator.h"

#include "sim/command_server.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace tolvane::sim {
namespace {

// One start bit, eight data bits, one stop bit.
constexpr long long BitsPerByte = 10;

std::string baudNote(const char* what, int baud) {
    return std::string(what) + " at " + std::to_string(baud) + " baud";
}

}  // namespace

MountSimulator::MountSimulator(SimOptions options, std::shared_ptr<SimClock> clock)
    : options_(std::move(options)),
      clock_(clock ? std::move(clock) : std::make_shared<SteadySimClock>()),
      started_(clock_->now()),
      model_(options_.mount, started_),
      faults_(options_.faults),
      wireLog_(options_.wireLogPath) {}

// ---- the line ----

bool MountSimulator::openLine(int baud) {
    std::lock_guard<std::mutex> hold(mutex_);
    const SimTime now = clock_->now();
    if (!portPresentLocked(now)) {
        wireLog_.record(sinceStart(now), true, {}, "open refused: the port is gone");
        return false;
    }
    // A port whose return time has passed still carries its gone mark, which a successful open
    // clears.
    portGone_ = false;
    portReturnsAt_.reset();
    lineOpen_ = true;
    lineBaud_ = baud;
    // Half a command or an unread reply from an earlier session must not leak into this one.
    framer_.reset();
    queued_.clear();
    wireLog_.record(sinceStart(now), true, {}, baudNote("port opened", baud));
    return true;
}

void MountSimulator::closeLine() {
    std::lock_guard<std::mutex> hold(mutex_);
    lineOpen_ = false;
    framer_.reset();
    queued_.clear();
    wireLog_.record(sinceStart(clock_->now()), true, {}, "port closed");
}

void MountSimulator::setLineBaud(int baud) {
    std::lock_guard<std::mutex> hold(mutex_);
    lineBaud_ = baud;
}

bool MountSimulator::hearsLine() const {
    // A setting of 0 makes the mount hear every speed.
    return options_.answerOnlyAtBaud == 0 || lineBaud_ == options_.answerOnlyAtBaud;
}

void MountSimulator::receive(std::string_view bytes) {
    std::lock_guard<std::mutex> hold(mutex_);
    // Counted before the line is checked, so bytes that are lost or not heard also wake
    // awaitBytesReceived.
    bytesReceived_ += bytes.size();
    received_.notify_all();
    const SimTime now = clock_->now();
    if (!lineOpen_ || !portPresentLocked(now)) {
        wireLog_.record(sinceStart(now), true, bytes, "lost: the port is not open");
        return;
    }
    if (!hearsLine()) {
        // At the wrong speed the mount sees only noise and stays silent.
        wireLog_.record(sinceStart(now), true, bytes, baudNote("not heard", lineBaud_));
        return;
    }
    wireLog_.record(sinceStart(now), true, bytes);
    std::vector<std::string> commands;
    framer_.feed(bytes, commands);
    for (const std::string& command : commands) answer(command, now);
}

void MountSimulator::answer(const std::string& command, SimTime now) {
    // An ignored command is answered by a copy of the mount, which is then dropped.
    const bool ignored = faults_.ignores(command);
    std::optional<MountModel> untouched;
    if (ignored) untouched = model_;
    const std::optional<std::string> reply =
        answerCommand(ignored ? *untouched : model_, command, now);
    // The rules see the reply even when there is none, and may delay it, change it or take the
    // port away.
    const ReplyDelivery delivery = faults_.shape(command, reply);
    std::string note =
        delivery.fault ? std::string("fault: ") + faultKindName(*delivery.fault) : "";
    if (ignored && delivery.fault != FaultKind::Refused)
        note = "fault: ignore" + (note.empty() ? "" : ", " + note);
    // The port goes before anything is queued, so this command's reply is never delivered.
    if (delivery.portVanishes) {
        wireLog_.record(sinceStart(now), false, {}, note);
        vanishLocked(now, delivery.vanishFor);
        return;
    }
    if (delivery.bytes.empty()) {
        if (!reply)
            wireLog_.record(sinceStart(now), false, {}, "no reply to " + printableBytes(command));
        else wireLog_.record(sinceStart(now), false, {}, note);
        return;
    }
    const SimTime start = now + delivery.delay;
    queueReply(delivery.bytes, start);
    // Logged with the time the reply starts, which a delay puts later than the command.
    wireLog_.record(sinceStart(start), false, delivery.bytes, note);
}

// The line is first in, first out: a reply never overtakes one queued before it.
void MountSimulator::queueReply(const std::string& bytes, SimTime start) {
    const bool paced = options_.paceOutput && lineBaud_ > 0;
    // Starts after the last queued byte, which keeps arrival times in order; takeArrived and
    // dropArrived rely on that when they look only at the front.
    const SimTime base = queued_.empty() ? start : std::max(start, queued_.back().arrival);
    bytesSent_ += bytes.size();
    long long sent = 0;
    for (char byte : bytes) {
        ++sent;
        // At 9600 baud the first byte arrives after 1041666 ns and the second after 2083333 ns.
        // Working from the running count keeps rounding errors from adding up.
        const SimTime onLine =
            paced ? SimTime(sent * BitsPerByte * 1'000'000'000LL / lineBaud_) : SimTime::zero();
        queued_.push_back({base + onLine, byte});
    }
}

std::string MountSimulator::takeArrived(std::size_t limit) {
    std::lock_guard<std::mutex> hold(mutex_);
    const SimTime now = clock_->now();
    std::string arrived;
    while (!queued_.empty() && arrived.size() < limit && queued_.front().arrival <= now) {
        arrived.push_back(queued_.front().byte);
        queued_.pop_front();
    }
    return arrived;
}

void MountSimulator::dropArrived() {
    std::lock_guard<std::mutex> hold(mutex_);
    // Bytes still on their way stay queued.
    const SimTime now = clock_->now();
    while (!queued_.empty() && queued_.front().arrival <= now) queued_.pop_front();
}

std::uint64_t MountSimulator::bytesReceived() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return bytesReceived_;
}

std::uint64_t MountSimulator::bytesSent() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return bytesSent_;
}

// The total counts from construction, not from the call. The timeout runs in real time, whatever
// the simulated clock does.
bool MountSimulator::awaitBytesReceived(std::uint64_t total,
                                        std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> hold(mutex_);
    return received_.wait_for(hold, timeout, [&] { return bytesReceived_ >= total; });
}

// The time may already be past, when bytes have arrived but were not taken.
std::optional<SimTime> MountSimulator::nextArrival() const {
    std::lock_guard<std::mutex> hold(mutex_);
    if (queued_.empty()) return std::nullopt;
    return queued_.front().arrival;
}

// ---- the port ----

bool MountSimulator::portPresentLocked(SimTime now) const {
    // A vanished port without a return time stays gone until restorePort.
    return !portGone_ || (portReturnsAt_ && now >= *portReturnsAt_);
}

bool MountSimulator::portPresent() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return portPresentLocked(clock_->now());
}

std::uint64_t MountSimulator::portGeneration() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return portGeneration_;
}

std::optional<SimTime> MountSimulator::portReturnsAt() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return portGone_ ? portReturnsAt_ : std::nullopt;
}

void MountSimulator::vanishPort(std::chrono::milliseconds comeBackAfter) {
    std::lock_guard<std::mutex> hold(mutex_);
    vanishLocked(clock_->now(), comeBackAfter);
}

// Separate from vanishPort because answer already holds the mutex, which cannot be locked twice by
// one thread.
void MountSimulator::vanishLocked(SimTime now, std::chrono::milliseconds comeBackAfter) {
    portGone_ = true;
    ++portGeneration_;
    lineOpen_ = false;
    queued_.clear();
    framer_.reset();
    portReturnsAt_.reset();
    // A negative span means the port does not return by itself. With 0 it is back at once, yet the
    // new generation still invalidates open handles.
    if (comeBackAfter.count() >= 0) portReturnsAt_ = now + comeBackAfter;
    wireLog_.record(sinceStart(now), false, {}, "the port vanished");
}

// Brings back only the port; the line stays closed until openLine.
void MountSimulator::restorePort() {
    std::lock_guard<std::mutex> hold(mutex_);
    portGone_ = false;
    portReturnsAt_.reset();
    wireLog_.record(sinceStart(clock_->now()), false, {}, "the port is back");
}

// ---- faults and the mount ----

void MountSimulator::addFault(FaultRule rule) {
    std::lock_guard<std::mutex> hold(mutex_);
    faults_.add(std::move(rule));
}

void MountSimulator::clearFaults() {
    std::lock_guard<std::mutex> hold(mutex_);
    faults_.clear();
}

MountState MountSimulator::state() const {
    std::lock_guard<std::mutex> hold(mutex_);
    // Brings the mount up to the present first, so the returned copy is not as old as the last
    // command.
    model_.advanceTo(clock_->now());
    return model_.state();
}

}  // namespace tolvane::sim
