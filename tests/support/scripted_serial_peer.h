#pragma once
// A serial service that plays the mount from a script: it answers per command
// text, records every call in order and injects faults.
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tolvane/x2/host_services.h"

namespace tolvane::testing {

class ManualCounter;

struct SerialCall {
    enum class Kind { Open, Close, PreWrite, PostWrite, Write, Read };
    Kind kind;
    std::string text;   // port name for Open, the bytes for Write
    int number = 0;     // baud for Open, count wanted for Read
    int timeoutMs = 0;  // Read
    std::thread::id thread;
};

// What the mount does with one command.
struct ScriptedReply {
    std::string bytes;   // sent back; fewer than wanted is a short reply, more leaves extra bytes
    int writeError = 0;  // non-zero: the write fails with this code
    int readError = 0;   // non-zero: the read fails with this code after delivering the bytes
    bool throwsOnWrite = false;  // the write throws, as a broken serial service might
};

class ScriptedSerialPeer final : public SerialIoInterface {
public:
    ScriptedSerialPeer() = default;
    ~ScriptedSerialPeer() override;

    // ---- script ----
    // Standing answer for a command, used whenever no one-shot answer is queued.
    void answer(const std::string& command, const std::string& reply);
    void answer(const std::string& command, const ScriptedReply& reply);
    // One-shot answers, used in order before the standing one.
    void answerNext(const std::string& command, const std::string& reply);
    void answerNext(const std::string& command, const ScriptedReply& reply);
    // The command gets no reply at all (the read times out).
    void silence(const std::string& command);
    // open fails with code at this baud rate.
    void failOpenAt(int baudRate, int code);
    // An open while the port is open fails with code, as a real port refuses it.
    void refuseSecondOpen(int code);
    // Only an open at this baud rate gets replies; others meet silence.
    void answerOnlyAt(int baudRate);
    // Bytes already waiting in the port before the next command (line noise).
    void injectStale(const std::string& bytes);
    // Every write from now on fails with code; 0 returns to the script.
    void failEveryWrite(int code);
    // Every write from now on throws, as a broken serial service might.
    void throwOnWrite(bool on);
    // A time-out advances this counter by the read's time-out.
    void advanceOnTimeout(ManualCounter* counter);
    // Called with the sink's destruction, for destruction-order tests.
    void recordDestructionIn(std::vector<std::string>* log);

    // ---- record ----
    std::vector<SerialCall> calls() const;
    // Commands written, in order.
    std::vector<std::string> writes() const;
    // Every call as a short text: "open COM1 115200", "prewrite", "write :GLS#", "postwrite",
    // "read 24", "close".
    std::vector<std::string> sequence() const;
    void clearRecord();
    bool isOpen() const;
    int openBaud() const;
    // True when two exchanges from different threads overlapped on the line.
    bool exchangesInterleaved() const;

    // ---- SerialIoInterface ----
    int open(const char* portName, int& baudRate, int& parity, const char* options) override;
    int close() override;
    int postWrite() override;
    int preWrite() override;
    int read(char* buffer, int countWanted, int& countReceived, int& timeoutMs) override;
    int write(const char* buffer, int& count, int& countWritten) override;

    std::string lastOpenOptions() const;
    int lastOpenParity() const;

private:
    void record(SerialCall::Kind kind, std::string text = {}, int number = 0, int timeoutMs = 0);
    std::optional<ScriptedReply> takeReply(const std::string& command);

    mutable std::mutex mutex_;
    std::vector<SerialCall> calls_;
    std::map<std::string, ScriptedReply> standing_;
    std::map<std::string, std::deque<ScriptedReply>> oneShot_;
    std::map<int, int> openFailures_;
    int secondOpenError_ = 0;
    std::optional<int> onlyBaud_;
    int everyWriteError_ = 0;
    bool throwOnWrite_ = false;
    std::string pending_;
    int pendingReadError_ = 0;
    bool open_ = false;
    int openBaud_ = 0;
    int openParity_ = -1;
    std::string openOptions_;
    ManualCounter* counter_ = nullptr;
    std::vector<std::string>* destructionLog_ = nullptr;
};

}  // namespace tolvane::testing
