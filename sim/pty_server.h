#pragma once
// Serves a simulated mount on a pseudo-terminal, in a thread of its own that sleeps
// in ppoll until the host writes, a reply byte is due, the port comes back, or stop.
//
// The mount hears the speed the host's end set with tcsetattr: on Linux the master
// side of a pseudo-terminal reads back the slave's termios, so the server asks the
// master for the speed whenever bytes arrive. The server keeps the slave open
// itself, so the master never hangs up when the host closes its end, and sets it raw
// (no echo) at 115200 baud until the host sets its own mode.
#include "sim/mount_simulator.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tolvane::sim {

class PtyServer {
public:
    // linkPath: if not empty, a symbolic link that always names the current slave
    // (a vanished port comes back as a new pseudo-terminal). Only a symbolic link to
    // a pseudo-terminal there is replaced, and only the link made is removed at stop.
    explicit PtyServer(std::shared_ptr<MountSimulator> mount, std::string linkPath = {});
    ~PtyServer();
    PtyServer(const PtyServer&) = delete;
    PtyServer& operator=(const PtyServer&) = delete;

    // Opens the pseudo-terminal and starts serving. False with a reason on failure.
    bool start(std::string& error);
    // Stops the thread and closes the pseudo-terminal; safe to call twice.
    void stop();

    // The path a host opens: the link if one was asked for, else the slave device.
    std::string devicePath() const;
    // Pulls the port out (the host's end sees a hang-up) and, unless the time is
    // negative, brings it back as a new pseudo-terminal after comeBackAfter.
    void vanishPort(std::chrono::milliseconds comeBackAfter = std::chrono::milliseconds(-1));
    void restorePort();
    // Waits until a pseudo-terminal is open and serving (after start or a comeback).
    bool awaitServing(std::chrono::milliseconds timeout);
    std::string slavePath() const;
    MountSimulator& mount() const { return *mount_; }

private:
    bool openTerminal(std::string& error);
    void closeTerminal();
    void serve();
    void wake();
    void takeHostBytes();
    void sendDueBytes();
    int lineBaud() const;

    std::shared_ptr<MountSimulator> mount_;
    std::string linkPath_;
    mutable std::mutex pathMutex_;
    std::condition_variable servingChanged_;
    bool serving_ = false;
    std::uint64_t servingGenerationShown_ = 0;
    std::string slavePath_;
    int masterFd_ = -1;
    int slaveFd_ = -1;  // held so the master never sees a hang-up
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::uint64_t servedGeneration_ = 0;
    std::string unsent_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace tolvane::sim
