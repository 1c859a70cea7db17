#pragma once
// Telescope device 0: the mount session every client shares, the link's
// worker, the monitor that polls while the link is up, and the verbs that
// start and stop motions.
//
// Threads: HTTP requests, the link worker (opens and closes the link, links
// again after a loss) and the monitor (polls, ends pulses and settle times).
// commandMutex_ serialises everything that reaches the plug-in; stateMutex_
// guards the copies requests read, held only to copy or change them, so a
// request never waits for an exchange on the line. Order: command, then state.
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
#include "alpaca/motion_state.h"
#include "alpaca/move_speeds.h"
#include "alpaca/server_settings.h"
#include "host/client_silence.h"
#include "host/mount_host.h"
#include "host/plugin_mount.h"

namespace tolvane::alpaca {

// The worker's view of the link: Linking and Unlinking while it works.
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
    // Stops the threads, then what clients started, then closes the link.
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
    // Any request of client: what keeps its hold and its jog (host::ClientSilence).
    void heardFrom(std::uint32_t client);

    // ---- the verbs: each checks, reaches the mount and notes what started ----
    MemberReply slew(double rightAscension, double declination);
    MemberReply sync(double rightAscension, double declination);
    // The mount's stop alone: the slew and the moves end, tracking stays.
    MemberReply abort();
    MemberReply park();    // parking a parked mount is no error
    MemberReply unpark();  // nor unparking one that is not parked
    MemberReply findHome();
    // At the guide speed for ms milliseconds; the monitor ends it.
    MemberReply pulse(int direction, std::int64_t ms);
    // axis as Alpaca counts them; rate in degrees per second, 0 stops. The jog is
    // client's: stopped once client falls silent.
    MemberReply moveAxis(int axis, double rate, std::uint32_t client);
    // On at the chosen drive rate and offset, or off.
    MemberReply setTracking(bool on);
    // A new drive rate or RA offset: applied at once while the mount tracks.
    MemberReply chooseDriveRate(int driveRate, double raOffset);

    // ---- other commands ----
    // Runs action(host) while the link is up, one command at a time; else
    // NotConnected with the reason.
    MemberReply command(const std::function<MemberReply(host::MountHost&)>& action);
    // command for one plug-in call: done, or its refusal.
    MemberReply onMount(const std::function<int(host::MountHost&)>& call);
    // NotConnected, with why: never linked, or lost and linking again.
    MemberReply notConnected() const;
    // A failed call's Alpaca number and its sentence (within command).
    MemberReply refusal(int code) const;
    // What clients chose (targets, settle time, a half site).
    void update(const std::function<void(MotionState&)>& change);
    host::MountSnapshot snapshot() const;
    host::MountIdentity identity() const;
    MotionState motion() const;
    // A site the mount took, before the next poll reads it.
    void noteSite(double latitude, double eastLongitude);

    // Every way out (the last client gone, a signal): stops what clients
    // started, each stop once.
    void stopWhatClientsStarted();

    // The mount's speeds, read once at start.
    const MoveSpeeds& speeds() const { return speeds_; }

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
    // The event to note_, without the state lock.
    void announce(std::unique_lock<std::mutex>& lock, const std::string& event);
    void awaitLinkSettled(std::unique_lock<std::mutex>& lock);
    // The mount session's state copied for requests (command lock held).
    void publish();
    // After a link: what the poll at link read, the drive rate it shows (command lock held).
    void publishLink();
    // The link was lost in a poll (command lock held).
    void noteLoss();

    // ---- monitor (mount_monitor.cpp) ----
    void runMonitor();
    // A silent client's jog stopped, a lapsed hold let go, each said (no lock held).
    void endLapses(const host::ClientSilence::Lapses& lapses);
    void poll();                               // command lock held
    void endDuePulses(Clock::time_point now);  // command lock held
    Clock::time_point nextMonitorWake() const;
    // Anything moving, as the last poll and the motions clients started say (state lock held).
    bool moving() const;
    // The next poll within the busy pace: after a command (state lock not held).
    void pollSoon();

    ServerSettings& settings_;
    std::unique_ptr<host::PluginMount> plugin_;
    std::function<void(const std::string&)> note_;
    const MoveSpeeds speeds_;

    mutable std::mutex commandMutex_;
    host::MountHost host_;  // under commandMutex_

    mutable std::mutex stateMutex_;
    std::condition_variable linkChanged_;    // link state or clients changed
    std::condition_variable monitorWake_;
    LinkState link_ = LinkState::Down;
    std::set<std::uint32_t> clients_;
    host::ClientSilence silence_;
    std::string linkProblem_;
    Clock::time_point relinkAt_ = Clock::time_point::max();
    host::MountSnapshot snapshot_;
    host::MountIdentity identity_;
    MotionState motion_;
    Clock::time_point nextPoll_ = Clock::now();
    std::atomic<std::int64_t> clockOffsetMicroseconds_{0};
    bool stopping_ = false;

    std::thread linkWorker_;
    std::thread monitor_;
};

}  // namespace tolvane::alpaca
