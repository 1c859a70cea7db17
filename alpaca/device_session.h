#pragma once
// Telescope device 0: the plug-in, the link every client shares, the monitor
// that polls the plug-in while the link is up, and the motion clients started.
//
// Threads: HTTP requests, the link worker (opens and closes the link, links
// again after a loss) and the monitor (polls, follows motions, ends pulses).
// commandMutex_ serialises everything that reaches the plug-in; stateMutex_
// guards the snapshot and the motion state, held only to copy or change them,
// so a poll never waits for an exchange on the line. Order: command, then state.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "alpaca/member_reply.h"
#include "alpaca/mount_snapshot.h"
#include "alpaca/server_settings.h"
#include "host/plugin_mount.h"

namespace tolvane::alpaca {

enum class LinkState { Down, Linking, Up, Lost, Unlinking };

class DeviceSession {
public:
    // Null with problem set when the plug-in cannot be had. Nothing reaches the
    // mount until a client connects.
    // note gets the link's events in one sentence each.
    static std::unique_ptr<DeviceSession> create(ServerSettings& settings,
                                                 std::unique_ptr<LoggerInterface> pluginLogger,
                                                 std::function<void(const std::string&)> note,
                                                 std::string& problem);
    // Stops the threads, then closes the link.
    ~DeviceSession();
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    // ---- the link, shared: open from the first client's connect to the last one's disconnect ----
    // Asynchronous: connecting() is true until it is done.
    void connect(std::uint32_t client);
    void disconnect(std::uint32_t client);
    // Synchronous (Connected=true, false): the reply says how it ended.
    MemberReply connectAndWait(std::uint32_t client);
    MemberReply disconnectAndWait(std::uint32_t client);
    LinkState linkState() const;
    bool linked() const { return linkState() == LinkState::Up; }
    bool connecting() const;
    std::size_t connectedClients() const;
    // Why the last link failed or was lost ("" when it did not).
    std::string linkProblem() const;

    // ---- commands ----
    // Runs action(plugin) while the link is up, one command at a time; else
    // NotConnected with the reason. The action changes the motion state through update.
    MemberReply command(const std::function<MemberReply(host::PluginMount&)>& action);
    // NotConnected, with why: never linked, or lost and linking again.
    MemberReply notConnected() const;
    // Changes the motion state (call within command, or from the monitor).
    void update(const std::function<void(MotionState&)>& change);
    MountSnapshot snapshot() const;
    // What a command just made true, before the next poll reads it.
    void noteTracking(bool on);
    void noteParked(bool parked);
    void noteSite(double latitude, double eastLongitude);
    MotionState motion() const;
    // A failed plug-in call: its Alpaca number and the plug-in's words.
    MemberReply refusal(int code) const;
    // A new deadline (a pulse's end, a settle time): the monitor wakes.
    void wakeMonitor();

    // Stops the moves and pulses clients started, and with everything also a
    // goto, park or search (on SIGTERM and SIGINT).
    void stopClientMotion(bool everything);

    // The server's clock: the system's, moved by what a client wrote to UTCDate.
    // The plug-in's facade reads it when the clock is pushed.
    std::chrono::system_clock::time_point utcNow() const;
    void setUtc(std::chrono::system_clock::time_point utc);

    ServerSettings& settings() const { return settings_; }
    // The plug-in itself, for texts that need no link (name, driver version).
    host::PluginMount& plugin() const { return *plugin_; }

private:
    DeviceSession(ServerSettings& settings, std::unique_ptr<host::PluginMount> plugin,
                  std::function<void(const std::string&)> note);

    // ---- link worker (device_session.cpp) ----
    void runLinkWorker();
    // Each with the state lock held on entry and on return.
    void linkFirst(std::unique_lock<std::mutex>& lock);
    void relinkAfterLoss(std::unique_lock<std::mutex>& lock);
    void unlinkAfterLast(std::unique_lock<std::mutex>& lock);
    bool openWithCommandLock(std::unique_lock<std::mutex>& lock);
    // The event to note_, without the state lock.
    void announce(std::unique_lock<std::mutex>& lock, const std::string& event);
    bool openLinkNow();   // command lock held
    void closeLinkNow();  // command lock held
    void loseLink(const std::string& why);  // command lock held
    void awaitLinkSettled(std::unique_lock<std::mutex>& lock);

    // ---- monitor (mount_monitor.cpp) ----
    void runMonitor();
    void poll();             // command lock held
    void followMotions();    // command lock held
    void readEndPosition();  // command lock held
    void endDuePulses(Clock::time_point now);  // command lock held
    void readAfterLink();    // command lock held
    Clock::time_point nextMonitorWake() const;

    ServerSettings& settings_;
    std::unique_ptr<host::PluginMount> plugin_;
    std::function<void(const std::string&)> note_;

    mutable std::mutex commandMutex_;

    mutable std::mutex stateMutex_;
    std::condition_variable linkChanged_;    // link state or clients changed
    std::condition_variable monitorWake_;
    LinkState link_ = LinkState::Down;
    std::set<std::uint32_t> clients_;
    std::string linkProblem_;
    int relinkAttempt_ = 0;
    int failedPolls_ = 0;
    MountSnapshot snapshot_;
    MotionState motion_;
    Clock::time_point nextPoll_ = Clock::now();
    std::atomic<std::int64_t> clockOffsetMicroseconds_{0};
    bool stopping_ = false;

    std::thread linkWorker_;
    std::thread monitor_;
};

}  // namespace tolvane::alpaca
