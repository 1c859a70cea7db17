// The shared link and its worker, commands and refusals.
#include "alpaca/device_session.h"

#include "tolvane/x2/extension_capabilities.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::alpaca {
namespace {

namespace mp = host::motion_problem;

// Codes of two families meet in one switch, so their values must differ or it will not compile. A
// code not listed here is reported as a failed line.
int errorNumberOf(int code) {
    switch (code) {
    case result::NotLinked:
    case mp::NotLinked:
    case mp::LinkLost:
        return error_number::NotConnected;
    case result::MountParked:
    case mp::Parked:
    case mp::Parking:
        return error_number::InvalidWhileParked;
    case result::LocationNotSet:
    case result::MountSlewing:
    case result::OtherAxisAtAnotherSpeed:
    case mp::Unparking:
    case mp::Slewing:
    case mp::SiteUnset:
    case mp::AxisMoving:
    case mp::PulseRunning:
        return error_number::InvalidOperation;
    case result::Refused:
    case result::SlewRejected:
        return error_number::MountRefused;
    default:
        return error_number::LineFailed;
    }
}

}  // namespace

// The constructor dereferences the plug-in while it sets up its members, so a plug-in that could
// not be made has to end here.
std::unique_ptr<DeviceSession> DeviceSession::create(
    ServerSettings& settings, std::unique_ptr<LoggerInterface> pluginLogger,
    std::function<void(const std::string&)> note, std::string& problem) {
    std::unique_ptr<host::PluginMount> plugin =
        host::PluginMount::create(settings.pluginStore(), std::move(pluginLogger), problem);
    if (plugin == nullptr) return nullptr;
    return std::unique_ptr<DeviceSession>(
        new DeviceSession(settings, std::move(plugin), std::move(note)));
}

// speeds_ and host_ are built from *plugin_, so plugin_ must stay declared ahead of them. The
// threads start last, when everything they use exists.
DeviceSession::DeviceSession(ServerSettings& settings, std::unique_ptr<host::PluginMount> plugin,
                             std::function<void(const std::string&)> note)
    : settings_(settings),
      plugin_(std::move(plugin)),
      note_(std::move(note)),
      speeds_(readMoveSpeeds(*plugin_)),
      host_(*plugin_) {
    plugin_->facade().setWallClock([this] { return utcNow(); });
    linkWorker_ = std::thread([this] { runLinkWorker(); });
    monitor_ = std::thread([this] { runMonitor(); });
}

DeviceSession::~DeviceSession() {
    {
        // Set under the lock, so a thread about to wait cannot miss it. Both threads are joined
        // before the link is closed, which leaves nobody else using host_.
        std::lock_guard<std::mutex> lock(stateMutex_);
        stopping_ = true;
    }
    linkChanged_.notify_all();
    monitorWake_.notify_all();
    linkWorker_.join();
    monitor_.join();
    std::lock_guard<std::mutex> command(commandMutex_);
    host_.closeLink();
}

// ---- the link ----

void DeviceSession::connect(std::uint32_t client) {
    // Only records the wish; the link worker does the slow part.
    std::lock_guard<std::mutex> lock(stateMutex_);
    clients_.insert(client);
    silence_.hold(client, Clock::now());
    monitorWake_.notify_all();
    // Set here and not left to the worker: connectAndWait would otherwise find Down, take it for
    // settled and report a failure before linking had begun.
    if (link_ == LinkState::Down) link_ = LinkState::Linking;
    linkChanged_.notify_all();
}

void DeviceSession::disconnect(std::uint32_t client) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    clients_.erase(client);
    silence_.release(client);
    // The link closes only with its last client. A disconnect while still linking changes no state
    // here; the worker finishes, finds no client and unlinks.
    if (clients_.empty() && (link_ == LinkState::Up || link_ == LinkState::Lost))
        link_ = LinkState::Unlinking;
    linkChanged_.notify_all();
}

// stopping_ ends the wait too, so a request does not hang while the session is being destroyed.
void DeviceSession::awaitLinkSettled(std::unique_lock<std::mutex>& lock) {
    linkChanged_.wait(lock, [this] {
        return stopping_ || (link_ != LinkState::Linking && link_ != LinkState::Unlinking);
    });
}

MemberReply DeviceSession::connectAndWait(std::uint32_t client) {
    connect(client);
    std::unique_lock<std::mutex> lock(stateMutex_);
    awaitLinkSettled(lock);
    if (link_ == LinkState::Up) return doneReply();
    if (link_ == LinkState::Lost)
        return errorReply(error_number::LineFailed, mp::linkLostSentence(linkProblem_));
    return errorReply(error_number::LineFailed, "the mount did not link: " + linkProblem_);
}

// While other clients remain the link stays up, which counts as settled, and this returns without
// waiting.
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

void DeviceSession::heardFrom(std::uint32_t client) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    silence_.heard(client, Clock::now());
}

// Each pass picks one step from the link's state and whether any client is left. The steps are
// called with the lock held, release it for slow work and return with it held, so the state is
// read anew every time.
void DeviceSession::runLinkWorker() {
    std::unique_lock<std::mutex> lock(stateMutex_);
    while (!stopping_) {
        const bool wanted = !clients_.empty();
        if (wanted && (link_ == LinkState::Down || link_ == LinkState::Linking)) linkFirst(lock);
        else if (wanted && link_ == LinkState::Lost) relinkAfterLoss(lock);
        else if (!wanted && link_ != LinkState::Down) unlinkAfterLast(lock);
        else linkChanged_.wait(lock);
    }
}

// The lock is released so that the callback may ask the session for its state. Things can change
// meanwhile, so callers do this last.
void DeviceSession::announce(std::unique_lock<std::mutex>& lock, const std::string& event) {
    lock.unlock();
    note_(event);
    lock.lock();
}

void DeviceSession::linkFirst(std::unique_lock<std::mutex>& lock) {
    link_ = LinkState::Linking;
    // Opening can take long and publishLink takes stateMutex_ itself. The order is commandMutex_
    // first and stateMutex_ inside it; the reverse could deadlock.
    lock.unlock();
    bool opened = false;
    std::string why;
    {
        std::lock_guard<std::mutex> command(commandMutex_);
        const int code = host_.openLink();
        opened = code == result::Ok;
        if (opened) publishLink();
        else why = host_.describe(code);
    }
    lock.lock();
    // Up is set only after publishLink, so whoever sees it also finds the new identity and
    // snapshot. On failure the clients are cleared below, which also keeps the worker from trying
    // again without pause.
    link_ = opened ? LinkState::Up : LinkState::Down;
    linkProblem_ = why;
    // A failed connect leaves nobody connected.
    if (!opened) clients_.clear();
    const std::string event =
        opened ? "linked to " + identity_.model : "the mount did not link: " + linkProblem_;
    linkChanged_.notify_all();
    monitorWake_.notify_all();
    announce(lock, event + " (port " + settings_.portName() + ")");
}

void DeviceSession::relinkAfterLoss(std::unique_lock<std::mutex>& lock) {
    // True means the state changed before the time came: the session stops, the last client left,
    // or the link is no longer Lost. The worker's loop then chooses again.
    const bool interrupted = linkChanged_.wait_until(lock, relinkAt_, [this] {
        return stopping_ || clients_.empty() || link_ != LinkState::Lost;
    });
    if (interrupted) return;
    lock.unlock();
    bool opened = false;
    std::string stopped;
    {
        std::lock_guard<std::mutex> command(commandMutex_);
        // A failed try still publishes, which fetches the host's next relink time for the
        // following wait.
        opened = host_.relink(stopped) == result::Ok;
        if (opened) publishLink();
        else publish();
    }
    lock.lock();
    // The last client may have disconnected while the lock was free. Writing Up over Unlinking
    // would lose that, so the worker's loop is left to close the link.
    if (link_ != LinkState::Lost) return;
    if (!opened) return;
    link_ = LinkState::Up;
    linkProblem_.clear();
    linkChanged_.notify_all();
    monitorWake_.notify_all();
    announce(lock, "the mount answers again on " + settings_.portName() + ": link restored" +
                       (stopped.empty() ? "" : " (" + stopped + ")"));
}

void DeviceSession::unlinkAfterLast(std::unique_lock<std::mutex>& lock) {
    link_ = LinkState::Unlinking;
    lock.unlock();
    std::string stopped;
    {
        std::lock_guard<std::mutex> command(commandMutex_);
        stopped = host_.closeLink();
        publish();
    }
    lock.lock();
    link_ = LinkState::Down;
    // After publish, which copies the host's own relink time: with the link closed on purpose none
    // is due.
    relinkAt_ = Clock::time_point::max();
    linkChanged_.notify_all();
    announce(lock, "the last client disconnected: " + (stopped.empty() ? "" : stopped + "; ") +
                       "link closed");
}

// Call with commandMutex_ held, since it reads host_, and without stateMutex_, which it takes
// itself.
void DeviceSession::publish() {
    std::lock_guard<std::mutex> lock(stateMutex_);
    motion_.ledger = host_.ledger();
    for (int axis = 0; axis < host::AxisCount; ++axis)
        if (!motion_.ledger.jog[axis]) silence_.jogEnded(axis);
    relinkAt_ = host_.nextRelinkAt();
    // The last values stay in the snapshot but are marked unread, and pulses, axis rates and
    // settling are cleared, as nothing can be moving on a client's behalf through a link that is
    // gone.
    if (host_.linkState() != host::LinkState::Up) {
        snapshot_.link = host_.linkState();
        snapshot_.read = false;
        // What a client set moving is the session's to stop now.
        for (auto& end : motion_.pulseEnds) end.reset();
        for (double& rate : motion_.axisRate) rate = 0.0;
        motion_.settleUntil.reset();
    }
}

void DeviceSession::publishLink() {
    const host::MountSnapshot read = host_.lastPoll();
    std::lock_guard<std::mutex> lock(stateMutex_);
    snapshot_ = read;
    identity_ = host_.identity();
    // Everything about motion starts afresh on a new link, except the target and the settle time
    // copied back below.
    const MotionState chosen = motion_;
    motion_ = MotionState{};
    motion_.ledger = host_.ledger();
    // What clients set stays for the next link.
    motion_.targetRightAscension = chosen.targetRightAscension;
    motion_.targetDeclination = chosen.targetDeclination;
    motion_.slewSettleSeconds = chosen.slewSettleSeconds;
    // The plug-in chose the King rate at link; a custom rate reads as sidereal.
    switch (read.rateCode) {
    case tracking_rate_code::Sidereal:
    case tracking_rate_code::Custom:
        motion_.driveRate = drive_rate::Sidereal;
        break;
    case tracking_rate_code::Lunar:
        motion_.driveRate = drive_rate::Lunar;
        break;
    case tracking_rate_code::Solar:
        motion_.driveRate = drive_rate::Solar;
        break;
    default:
        motion_.driveRate = drive_rate::King;
        break;
    }
    relinkAt_ = Clock::time_point::max();
    // Makes the next poll due at once.
    nextPoll_ = Clock::now();
}

void DeviceSession::noteLoss() {
    // Published first, so that relinkAt_ is already right when the worker wakes to Lost.
    publish();
    std::string why;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        // Only a link that was up can be lost; this keeps a repeated report, or one during an
        // unlink, from changing the state.
        if (link_ != LinkState::Up) return;
        link_ = LinkState::Lost;
        linkProblem_ = why = host_.lossProblem();
        linkChanged_.notify_all();
    }
    note_("lost the mount (" + why + "); linking again as soon as it answers");
}

// ---- commands ----

MemberReply DeviceSession::command(const std::function<MemberReply(host::MountHost&)>& action) {
    // Held until the result is published, so commands run one at a time and a client's next read
    // sees what its command did. The link is checked inside it because it may have gone during the
    // wait.
    std::lock_guard<std::mutex> command(commandMutex_);
    if (!linked()) return notConnected();
    const MemberReply reply = action(host_);
    publish();
    pollSoon();
    monitorWake_.notify_all();
    return reply;
}

MemberReply DeviceSession::onMount(const std::function<int(host::MountHost&)>& call) {
    return command([&](host::MountHost& host) {
        const int code = call(host);
        return code == result::Ok ? doneReply() : refusal(code);
    });
}

MemberReply DeviceSession::notConnected() const {
    std::lock_guard<std::mutex> lock(stateMutex_);
    if (link_ == LinkState::Lost)
        return errorReply(error_number::NotConnected, mp::linkLostSentence(linkProblem_));
    return errorReply(error_number::NotConnected, mp::sentence(mp::NotLinked));
}

MemberReply DeviceSession::refusal(int code) const {
    // The cause behind the code picks the error number, while the sentence describes the code
    // itself.
    return errorReply(errorNumberOf(host_.causeOf(code)), host_.describe(code));
}

void DeviceSession::update(const std::function<void(MotionState&)>& change) {
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        // Runs under stateMutex_, so change must not call session methods that lock it again.
        change(motion_);
    }
    monitorWake_.notify_all();
}

host::MountSnapshot DeviceSession::snapshot() const {
    std::lock_guard<std::mutex> lock(stateMutex_);
    return snapshot_;
}

host::MountIdentity DeviceSession::identity() const {
    std::lock_guard<std::mutex> lock(stateMutex_);
    return identity_;
}

MotionState DeviceSession::motion() const {
    std::lock_guard<std::mutex> lock(stateMutex_);
    return motion_;
}

// Written straight into the snapshot, so that readers see the new site at once.
void DeviceSession::noteSite(double latitude, double eastLongitude) {
    std::lock_guard<std::mutex> lock(stateMutex_);
    snapshot_.siteKnown = true;
    snapshot_.latitude = latitude;
    snapshot_.eastLongitude = eastLongitude;
}

void DeviceSession::stopWhatClientsStarted() {
    std::lock_guard<std::mutex> command(commandMutex_);
    const std::string stopped = host_.stopWhatIStarted().words;
    publish();
    // publish clears these only when the link is not up, so here they are cleared in any case.
    update([](MotionState& motion) {
        for (auto& end : motion.pulseEnds) end.reset();
        for (double& rate : motion.axisRate) rate = 0.0;
    });
    if (!stopped.empty()) note_(stopped);
}

std::chrono::system_clock::time_point DeviceSession::utcNow() const {
    return std::chrono::system_clock::now() +
           std::chrono::microseconds(clockOffsetMicroseconds_.load());
}

// Keeps only the difference and leaves the system clock alone: a time 5 s ahead stores 5,000,000,
// which utcNow adds from then on. The offset is atomic, so the plug-in can ask for the time
// without taking a lock.
void DeviceSession::setUtc(std::chrono::system_clock::time_point utc) {
    const auto offset = utc - std::chrono::system_clock::now();
    clockOffsetMicroseconds_ =
        std::chrono::duration_cast<std::chrono::microseconds>(offset).count();
}

}  // namespace tolvane::alpaca
