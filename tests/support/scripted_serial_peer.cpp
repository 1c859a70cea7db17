/*
 * Simulates the mount's end of the serial line from scripted replies and records the driver's
 * calls. A write looks up the reply for its command and queues the bytes in pending_, from which
 * read serves them; preWrite empties that queue before the next exchange. Failures can be scripted
 * for opens, writes and reads, and a short read moves the manual counter instead of waiting. The
 * state is shared between threads under mutex_, which the private helpers expect their caller to
 * hold.
 */
#include "tests/support/scripted_serial_peer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "tests/support/manual_counter.h"

namespace tolvane::testing {

ScriptedSerialPeer::~ScriptedSerialPeer() {
    if (destructionLog_ != nullptr) destructionLog_->push_back("serial");
}

void ScriptedSerialPeer::answer(const std::string& command, const std::string& reply) {
    answer(command, ScriptedReply{reply});
}

void ScriptedSerialPeer::answer(const std::string& command, const ScriptedReply& reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A standing reply serves any number of writes, until a later answer for the same command
    // replaces it.
    standing_[command] = reply;
}

void ScriptedSerialPeer::answerNext(const std::string& command, const std::string& reply) {
    answerNext(command, ScriptedReply{reply});
}

void ScriptedSerialPeer::answerNext(const std::string& command, const ScriptedReply& reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    // One-shot replies queue up per command and are used in order, ahead of the standing reply.
    oneShot_[command].push_back(reply);
}

// An empty reply lets the write succeed but adds no bytes, so the read that follows comes up
// short, as on a timeout.
void ScriptedSerialPeer::silence(const std::string& command) { answer(command, std::string()); }

void ScriptedSerialPeer::refuseSecondOpen(int code) {
    std::lock_guard<std::mutex> lock(mutex_);
    secondOpenError_ = code;
}

void ScriptedSerialPeer::failOpenAt(int baudRate, int code) {
    std::lock_guard<std::mutex> lock(mutex_);
    openFailures_[baudRate] = code;
}

void ScriptedSerialPeer::answerOnlyAt(int baudRate) {
    std::lock_guard<std::mutex> lock(mutex_);
    onlyBaud_ = baudRate;
}

void ScriptedSerialPeer::injectStale(const std::string& bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    // These bytes stay until a read takes them or preWrite, close or a successful open clears
    // them, so a driver that skips preWrite gets them ahead of its reply.
    pending_ += bytes;
}

void ScriptedSerialPeer::failEveryWrite(int code) {
    std::lock_guard<std::mutex> lock(mutex_);
    everyWriteError_ = code;
}

void ScriptedSerialPeer::throwOnWrite(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    throwOnWrite_ = on;
}

void ScriptedSerialPeer::advanceOnTimeout(ManualCounter* counter) {
    std::lock_guard<std::mutex> lock(mutex_);
    counter_ = counter;
}

void ScriptedSerialPeer::recordDestructionIn(std::vector<std::string>* log) {
    destructionLog_ = log;
}

std::vector<SerialCall> ScriptedSerialPeer::calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

std::vector<std::string> ScriptedSerialPeer::writes() const {
    std::vector<std::string> written;
    // calls() takes the lock and returns a copy; locking mutex_ here as well would deadlock.
    for (const SerialCall& call : calls())
        if (call.kind == SerialCall::Kind::Write) written.push_back(call.text);
    return written;
}

std::vector<std::string> ScriptedSerialPeer::sequence() const {
    std::vector<std::string> lines;
    for (const SerialCall& call : calls()) {
        switch (call.kind) {
        case SerialCall::Kind::Open:
            lines.push_back("open " + call.text + " " + std::to_string(call.number));
            break;
        case SerialCall::Kind::Close:
            lines.push_back("close");
            break;
        case SerialCall::Kind::PreWrite:
            lines.push_back("prewrite");
            break;
        case SerialCall::Kind::PostWrite:
            lines.push_back("postwrite");
            break;
        case SerialCall::Kind::Write:
            lines.push_back("write " + call.text);
            break;
        case SerialCall::Kind::Read:
            lines.push_back("read " + std::to_string(call.number));
            break;
        }
    }
    return lines;
}

void ScriptedSerialPeer::clearRecord() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
}

bool ScriptedSerialPeer::isOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return open_;
}

int ScriptedSerialPeer::openBaud() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return openBaud_;
}

std::string ScriptedSerialPeer::lastOpenOptions() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return openOptions_;
}

int ScriptedSerialPeer::lastOpenParity() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return openParity_;
}

// An exchange runs from a PreWrite to the next Read, and belongs to the thread that made the
// PreWrite. A write, postwrite or read by another thread in between counts as interleaving. For
// example, prewrite by A, prewrite by B, write by A gives true: B's prewrite took over ownership,
// so A's write is the foreign call.
bool ScriptedSerialPeer::exchangesInterleaved() const {
    const std::vector<SerialCall> all = calls();
    std::thread::id owner;
    bool inExchange = false;
    for (const SerialCall& call : all) {
        if (call.kind == SerialCall::Kind::PreWrite) {
            owner = call.thread;
            inExchange = true;
            continue;
        }
        // Traffic outside an exchange has no owner to compare with.
        if (!inExchange) continue;
        if (call.kind == SerialCall::Kind::Write || call.kind == SerialCall::Kind::PostWrite ||
            call.kind == SerialCall::Kind::Read) {
            if (call.thread != owner) return true;
        }
        if (call.kind == SerialCall::Kind::Read) inExchange = false;
    }
    return false;
}

// Does not lock: the caller must already hold mutex_, so that the record keeps the order in which
// calls took effect.
void ScriptedSerialPeer::record(SerialCall::Kind kind, std::string text, int number,
                                int timeoutMs) {
    calls_.push_back(
        SerialCall{kind, std::move(text), number, timeoutMs, std::this_thread::get_id()});
}

// Needs mutex_ held. With "a" and "b" queued by answerNext and "1" standing, four writes of the
// command get "a", "b", "1", "1". A command without a script yields nullopt, which write treats as
// accepted but unanswered.
std::optional<ScriptedReply> ScriptedSerialPeer::takeReply(const std::string& command) {
    auto queued = oneShot_.find(command);
    if (queued != oneShot_.end() && !queued->second.empty()) {
        ScriptedReply reply = queued->second.front();
        queued->second.pop_front();
        return reply;
    }
    auto standing = standing_.find(command);
    if (standing != standing_.end()) return standing->second;
    return std::nullopt;
}

int ScriptedSerialPeer::open(const char* portName, int& baudRate, int& parity,
                             const char* options) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Recorded before the failure checks, so refused attempts show up in the record too.
    record(SerialCall::Kind::Open, portName != nullptr ? portName : "", baudRate);
    auto failure = openFailures_.find(baudRate);
    // A failed open returns before any state changes, so a port that was already open stays open
    // at its old rate.
    if (failure != openFailures_.end()) return failure->second;
    // With the code at 0, a second open succeeds and takes over the new settings.
    if (open_ && secondOpenError_ != 0) return secondOpenError_;
    open_ = true;
    openBaud_ = baudRate;
    openParity_ = parity;
    openOptions_ = options != nullptr ? options : "";
    pending_.clear();
    return 0;
}

int ScriptedSerialPeer::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    record(SerialCall::Kind::Close);
    open_ = false;
    pending_.clear();
    return 0;
}

int ScriptedSerialPeer::postWrite() {
    std::lock_guard<std::mutex> lock(mutex_);
    record(SerialCall::Kind::PostWrite);
    return 0;
}

int ScriptedSerialPeer::preWrite() {
    std::lock_guard<std::mutex> lock(mutex_);
    record(SerialCall::Kind::PreWrite);
    // Drops unread bytes and any unreported read error, so that the coming exchange sees only its
    // own reply.
    pending_.clear();
    pendingReadError_ = 0;
    return 0;
}

int ScriptedSerialPeer::write(const char* buffer, int& count, int& countWritten) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A negative count becomes an empty command instead of a huge size.
    const std::string command(buffer, static_cast<std::size_t>(std::max(count, 0)));
    record(SerialCall::Kind::Write, command, count);
    // Set before the failure paths, so a write that fails or throws reports 0 bytes written.
    countWritten = 0;
    if (throwOnWrite_) throw std::runtime_error("serial service broke");
    if (everyWriteError_ != 0) return everyWriteError_;
    // Taking the reply here uses up a one-shot even if it then fails the write or the baud rate is
    // wrong. The two general failures above return earlier and leave the queue intact.
    std::optional<ScriptedReply> reply = takeReply(command);
    if (reply && reply->throwsOnWrite) throw std::runtime_error("serial service broke");
    if (reply && reply->writeError != 0) return reply->writeError;
    countWritten = count;
    // At the wrong rate the write still succeeds and only the reply is missing. After
    // answerOnlyAt(9600), a port opened at 19200 stays silent.
    const bool heard = open_ && (!onlyBaud_ || *onlyBaud_ == openBaud_);
    if (reply && heard) {
        pending_ += reply->bytes;
        pendingReadError_ = reply->readError;
    }
    return 0;
}

int ScriptedSerialPeer::read(char* buffer, int countWanted, int& countReceived, int& timeoutMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    record(SerialCall::Kind::Read, {}, countWanted, timeoutMs);
    const int available = static_cast<int>(pending_.size());
    // With 4 bytes pending and 10 wanted, the caller gets 4 and the counter advances by the full
    // timeoutMs. A read that gets all it wanted costs no time.
    countReceived = std::min(countWanted, available);
    std::memcpy(buffer, pending_.data(), static_cast<std::size_t>(std::max(countReceived, 0)));
    pending_.erase(0, static_cast<std::size_t>(std::max(countReceived, 0)));
    if (countReceived < countWanted && counter_ != nullptr) counter_->advanceMs(timeoutMs);
    // The scripted error is reported by one read only, and that read still delivers its bytes.
    const int error = pendingReadError_;
    pendingReadError_ = 0;
    return error;
}

}  // namespace tolvane::testing
