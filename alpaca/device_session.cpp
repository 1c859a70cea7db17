// The plug-in, the shared link and its worker, commands and refusals.
#include "alpaca/device_session.h"

#include "alpaca/axes.h"

#include <algorithm>
#include <chrono>

#include "host/serial_errors.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::alpaca {
namespace {

using namespace std::chrono_literals;

// A lost line is tried again after these waits, the last one repeated.
constexpr std::chrono::milliseconds RelinkDelays[] = {500ms, 1000ms, 2000ms, 4000ms, 5000ms};

// attempt counts the failures since the loss, from 0. Attempt 0 waits 500 ms and attempt 3 waits
// 4000 ms; from 4 on the index stays at the last entry, 5000 ms.
std::chrono::milliseconds relinkDelay(int attempt) {
    constexpr int count = static_cast<int>(sizeof RelinkDelays / sizeof RelinkDelays[0]);
    return RelinkDelays[std::min(attempt, count - 1)];
}

int errorNumberOf(int code) {
    switch (code) {
    case result::NotLinked:
        return error_number::NotConnected;
    case result::LocationNotSet:
    case result::MountSlewing:
    case result::OtherAxisAtAnotherSpeed:
        return error_number::InvalidOperation;
    case result::MountParked:
        return error_number::InvalidWhileParked;
    case result::Refused:
    case result::SlewRejected:
        return error_number::MountRefused;
    // Codes without a case of their own, those of the serial port among them, count as a failure
    // of the line.
    default:
        return error_number::LineFailed;
    }
}

}  // namespace

std::unique_ptr<DeviceSession> DeviceSession::create(
    ServerSettings& settings, std::unique_ptr<LoggerInterface> pluginLogger,
    std::function<void(const std::string&)> note, std::string& problem) {
    std::unique_ptr<host::PluginMount> plugin =
        host::PluginMount::create(settings.pluginStore(), std::move(pluginLogger), problem);
    if (plugin == nullptr) return nullptr;
    return std::unique_ptr<DeviceSession>(
        new DeviceSession(settings, std::move(plugin), std::move(note)));
}

DeviceSession::DeviceSession(ServerSettings& settings, std::unique_ptr<host::PluginMount> plugin,
                             std::function<void(const std::string&)> note)
    : settings_(settings), plugin_(std::move(plugin)), note_(std::move(note)) {
    // The clock is set before the threads start, so neither of them can reach the plug-in without
    // it. The threads start in the body because they use the other members at once.
    plugin_->facade().setWallClock([this] { return utcNow(); });
    linkWorker_ = std::thread([this] { runLinkWorker(); });
    monitor_ = std::thread([this] { runMonitor(); });
}

DeviceSession::~DeviceSession() {
    {
        // Set under the mutex so that a thread between testing stopping_ and going to sleep cannot
        // miss the wake-up that follows.
        std::lock_guard<std::mutex> lock(stateMutex_);
        stopping_ = true;
    }
    linkChanged_.notify_all();
    monitorWake_.notify_all();
    // Both threads use the plug-in, so they must have ended before the link is closed below.
    linkWorker_.join();
    monitor_.join();
    std::lock_guard<std::mutex> command(commandMutex_);
    if (plugin_->driver().queryLinked()) plugin_->driver().closeLink();
}

// ---- the link ----

void DeviceSession::connect(std::uint32_t client) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    clients_.insert(client);
    // Linking is set here and not left to the worker: connectAndWait would otherwise find Down and
    // report a failure before the attempt began. A Lost link stays Lost, as the worker is already
    // trying it again.
    if (link_ == LinkState::Down) link_ = LinkState::Linking;
    linkChanged_.notify_all();
}

void DeviceSession::disconnect(std::uint32_t client) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    clients_.erase(client);
    // While the first link is still being opened the state is left alone. The worker finishes that
    // attempt, finds no clients on its next pass and closes the link again.
    if (clients_.empty() && (link_ == LinkState::Up || link_ == LinkState::Lost))
        link_ = LinkState::Unlinking;
    linkChanged_.notify_all();
}

// Lost counts as settled, so a client that connects during an outage gets an answer at once
// instead of waiting for the mount to return.
void DeviceSession::awaitLinkSettled(std::unique_lock<std::mutex>& lock) {
    linkChanged_.wait(lock, [this] {
        return stopping_ || (link_ != LinkState::Linking && link_ != LinkState::Unlinking);
    });
}

MemberReply DeviceSession::connectAndWait(std::uint32_t client) {
    // Called before the lock is taken, since connect locks the same mutex, which is not recursive.
    connect(client);
    std::unique_lock<std::mutex> lock(stateMutex_);
    awaitLinkSettled(lock);
    if (link_ == LinkState::Up) return doneReply();
    if (link_ == LinkState::Lost)
        return errorReply(error_number::LineFailed,
                          "the link to the mount is lost (" + linkProblem_ + "); linking again");
    return errorReply(error_number::LineFailed, "the mount did not link: " + linkProblem_);
}

MemberReply DeviceSession::disconnectAndWait(std::uint32_t client) {
    disconnect(client);
    std::unique_lock<std::mutex> lock(stateMutex_);
    awaitLinkSettled(lock);
    return doneReply();
}

LinkState DeviceSession::linkState() const {
    std::lock_guard<std::mutex> lock(stateMutex_);
    return link_;
}

bool DeviceSession::connecting() const {
    const LinkState state = linkState();
    return state == LinkState::Linking || state == LinkState::Unlinking;
}

std::size_t DeviceSession::connectedClients() const {
    std::lock_guard<std::mutex> lock(stateMutex_);
    return clients_.size();
}

std::string DeviceSession::linkProblem() const {
    std::lock_guard<std::mutex> lock(stateMutex_);
    return linkProblem_;
}

void DeviceSession::runLinkWorker() {
    std::unique_lock<std::mutex> lock(stateMutex_);
    while (!stopping_) {
        // Read anew on each pass: the helpers release the lock while the line opens or closes, and
        // clients may come or go meanwhile.
        const bool wanted = !clients_.empty();
        if (wanted && (link_ == LinkState::Down || link_ == LinkState::Linking)) linkFirst(lock);
        else if (wanted && link_ == LinkState::Lost) relinkAfterLoss(lock);
        else if (!wanted && link_ != LinkState::Down) unlinkAfterLast(lock);
        else linkChanged_.wait(lock);
    }
}

bool DeviceSession::openWithCommandLock(std::unique_lock<std::mutex>& lock) {
    // The order is command, then state, so the state lock must go before the command lock is
    // taken. Keeping it would deadlock with a thread inside command(), which holds the command
    // lock and asks linked(). Callers must expect link_ and clients_ to have changed on return.
    lock.unlock();
    bool opened = false;
    {
        std::lock_guard<std::mutex> command(commandMutex_);
        opened = openLinkNow();
    }
    lock.lock();
    return opened;
}

void DeviceSession::announce(std::unique_lock<std::mutex>& lock, const std::string& event) {
    // note_ runs unlocked, so a slow receiver holds up nobody who needs the state, and one that
    // asks the session for its state does not block itself.
    lock.unlock();
    note_(event);
    lock.lock();
}

void DeviceSession::linkFirst(std::unique_lock<std::mutex>& lock) {
    link_ = LinkState::Linking;
    const bool opened = openWithCommandLock(lock);
    // openLinkNow has done its first reads by now, so clients see Up only with those behind it.
    // Clearing the clients on failure also keeps the worker from trying again at once: Down with
    // clients still present would bring it straight back here.
    link_ = opened ? LinkState::Up : LinkState::Down;
    // A failed connect leaves nobody connected.
    if (!opened) clients_.clear();
    // Built while the lock is held, because the snapshot and the problem text are guarded by it.
    const std::string event =
        opened ? "linked to " + snapshot_.model : "the mount did not link: " + linkProblem_;
    linkChanged_.notify_all();
    monitorWake_.notify_all();
    announce(lock, event + " (port " + settings_.portName() + ")");
}

void DeviceSession::relinkAfterLoss(std::unique_lock<std::mutex>& lock) {
    // Sleeps out the delay, but wakes early for a shutdown, the last disconnect or a change of
    // state. The loop in runLinkWorker then decides what comes next.
    const bool interrupted = linkChanged_.wait_for(lock, relinkDelay(relinkAttempt_), [this] {
        return stopping_ || clients_.empty() || link_ != LinkState::Lost;
    });
    if (interrupted) return;
    const bool opened = openWithCommandLock(lock);
    // The last client may have left while the line was opening. The state is then Unlinking, and
    // the worker's next pass closes the link just opened.
    if (link_ != LinkState::Lost) return;
    if (!opened) {
        ++relinkAttempt_;
        return;
    }
    link_ = LinkState::Up;
    relinkAttempt_ = 0;
    linkChanged_.notify_all();
    monitorWake_.notify_all();
    announce(lock, "the mount answers again on " + settings_.portName() + ": link restored");
}

void DeviceSession::unlinkAfterLast(std::unique_lock<std::mutex>& lock) {
    link_ = LinkState::Unlinking;
    lock.unlock();
    // Must come before the close, as the stop orders need the link, and outside the block below,
    // as it takes the command lock itself. With false it ends only axis moves and pulses.
    stopClientMotion(false);
    {
        std::lock_guard<std::mutex> command(commandMutex_);
        closeLinkNow();
    }
    lock.lock();
    link_ = LinkState::Down;
    linkChanged_.notify_all();
    announce(lock, "the last client disconnected: link closed");
}

bool DeviceSession::openLinkNow() {
    // The driver can still count itself as linked from an earlier attempt, so every opening starts
    // from a closed link.
    if (plugin_->driver().queryLinked()) plugin_->driver().closeLink();
    const int opened = plugin_->driver().openLink();
    if (opened != result::Ok) {
        const MemberReply why = refusal(opened);
        std::lock_guard<std::mutex> lock(stateMutex_);
        linkProblem_ = why.errorMessage;
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        linkProblem_.clear();
        failedPolls_ = 0;
        // Nothing read from the previous link may pass for current, so the snapshot and the
        // motions start empty. Setting nextPoll_ to now makes the first poll due at once.
        snapshot_ = MountSnapshot{};
        const MotionState chosen = motion_;
        motion_ = MotionState{};
        // What clients set stays for the next link.
        motion_.targetRightAscension = chosen.targetRightAscension;
        motion_.targetDeclination = chosen.targetDeclination;
        motion_.slewSettleSeconds = chosen.slewSettleSeconds;
        nextPoll_ = Clock::now();
    }
    readAfterLink();
    return true;
}

// Leaves link_ to the caller: unlinkAfterLast sets Down, loseLink sets Lost. The motions are
// forgotten without an order to the mount, while targets and the settle time stay.
void DeviceSession::closeLinkNow() {
    plugin_->driver().closeLink();
    std::lock_guard<std::mutex> lock(stateMutex_);
    snapshot_.read = false;
    for (auto& end : motion_.pulseEnds) end.reset();
    for (double& rate : motion_.axisRate) rate = 0.0;
    motion_.slewing = motion_.parking = motion_.unparking = false;
    motion_.homeSearchSince.reset();
    motion_.settleUntil.reset();
}

void DeviceSession::loseLink(const std::string& why) {
    closeLinkNow();
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        // A disconnect may have set Unlinking in the meantime. That state must stand, or the
        // worker would link again for nobody.
        if (link_ != LinkState::Up) return;
        link_ = LinkState::Lost;
        linkProblem_ = why;
        relinkAttempt_ = 0;
        linkChanged_.notify_all();
    }
    note_("lost the mount (" + why + "); linking again as soon as it answers");
}

// ---- commands ----

MemberReply DeviceSession::command(const std::function<MemberReply(host::PluginMount&)>& action) {
    // The link is tested after the lock is won, since it may have dropped during the wait. The
    // action must not call command() or stopClientMotion(): both take this same mutex, which is
    // not recursive.
    std::lock_guard<std::mutex> command(commandMutex_);
    if (!linked()) return notConnected();
    return action(*plugin_);
}

MemberReply DeviceSession::notConnected() const {
    std::lock_guard<std::mutex> lock(stateMutex_);
    if (link_ == LinkState::Lost)
        return errorReply(error_number::NotConnected,
                          "the link to the mount is lost (" + linkProblem_ + "); linking again");
    return errorReply(error_number::NotConnected, "the mount is not connected");
}

void DeviceSession::update(const std::function<void(MotionState&)>& change) {
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        // change runs with the state lock held, so it must work on its argument alone; calling
        // motion() or snapshot() from it would block forever.
        change(motion_);
    }
    monitorWake_.notify_all();
}

MountSnapshot DeviceSession::snapshot() const {
    std::lock_guard<std::mutex> lock(stateMutex_);
    return snapshot_;
}

void DeviceSession::noteTracking(bool on) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    snapshot_.tracking = on;
}

void DeviceSession::noteParked(bool parked) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    snapshot_.parked = parked;
}

void DeviceSession::noteSite(double latitude, double eastLongitude) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    snapshot_.siteKnown = true;
    snapshot_.latitude = latitude;
    snapshot_.eastLongitude = eastLongitude;
}

MotionState DeviceSession::motion() const {
    std::lock_guard<std::mutex> lock(stateMutex_);
    return motion_;
}

void DeviceSession::wakeMonitor() { monitorWake_.notify_all(); }

std::chrono::system_clock::time_point DeviceSession::utcNow() const {
    return std::chrono::system_clock::now() +
           std::chrono::microseconds(clockOffsetMicroseconds_.load());
}

void DeviceSession::setUtc(std::chrono::system_clock::time_point utc) {
    // Keeps a distance and not a time, so the clock runs on with the system's. A client that
    // writes a time 2 s ahead leaves 2000000 here, and utcNow adds it to each later reading.
    const auto offset = utc - std::chrono::system_clock::now();
    clockOffsetMicroseconds_ =
        std::chrono::duration_cast<std::chrono::microseconds>(offset).count();
}

MemberReply DeviceSession::refusal(int code) const {
    RefusalReasonInterface& refusals = plugin_->refusals();
    const int last = refusals.lastRefusalCode();
    // CommandFailed says only that something failed, so the last refusal, if there is one, takes
    // its place. CommandFailed with MountParked as the last refusal becomes InvalidWhileParked, in
    // the plug-in's words. Call this before another command can replace that refusal.
    const int cause = code == result::CommandFailed && last != result::Ok ? last : code;
    // The port's failure in its own words, as tolvane says it.
    std::string words = cause == last ? plugin_->lastRefusal() : "";
    if (words.empty() && host::isSerialError(cause)) words = plugin_->portProblem();
    if (words.empty()) words = "the plug-in answered " + std::to_string(code);
    return errorReply(errorNumberOf(cause), words);
}

void DeviceSession::stopClientMotion(bool everything) {
    std::lock_guard<std::mutex> command(commandMutex_);
    if (!plugin_->driver().queryLinked()) return;
    // A copy, so the state lock is not held while the stop orders go over the line.
    const MotionState now = motion();
    if (everything && (now.slewing || now.parking || now.unparking)) {
        // The slew and both axes at once; tracking goes on.
        plugin_->guiding().stopAllMotion();
    } else {
        // Only axes that clients set moving get an order. The numbering is swapped on the way: RA
        // is 0 here and 1 in the plug-in, Dec the reverse.
        for (int axis = 0; axis < AxisCount; ++axis)
            if (now.axisRate[axis] != 0.0 || now.pulseEnds[axis])
                plugin_->guiding().endAxisMove(pluginAxisOf(axis));
    }
    update([everything](MotionState& motion) {
        for (auto& end : motion.pulseEnds) end.reset();
        for (double& rate : motion.axisRate) rate = 0.0;
        if (everything) {
            motion.slewing = motion.parking = motion.unparking = false;
            motion.homeSearchSince.reset();
        }
    });
}

}  // namespace tolvane::alpaca
