// The monitor: while the link is up it polls the mount session at its own pace,
// so the line carries the same polls whatever the number of clients, and ends
// guide pulses and settle times on time.
#include <algorithm>
#include <chrono>

#include "alpaca/axes.h"
#include "alpaca/device_session.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::alpaca {
namespace {

using namespace std::chrono_literals;

// While something moves (a slew, park, search, MoveAxis, a settle, or the mount on
// its own), and within this of a client's command.
constexpr auto PollPeriod = 200ms;
// While the mount stands or tracks: its RA and Dec stay put, and a night costs less.
constexpr auto QuietPollPeriod = 1s;
// A poll that could run into a pulse's end (a few exchanges, longer on a busy
// computer) waits for it.
constexpr auto PulseGuard = 150ms;

std::optional<Clock::time_point> earliestPulseEnd(const MotionState& motion) {
    std::optional<Clock::time_point> earliest;
    for (const auto& end : motion.pulseEnds)
        if (end && (!earliest || *end < *earliest)) earliest = end;
    return earliest;
}

}  // namespace

bool DeviceSession::moving() const {
    return motion_.ledger.any() || motion_.axisMoving() || motion_.settleUntil.has_value() ||
           snapshot_.slewing;
}

void DeviceSession::pollSoon() {
    std::lock_guard<std::mutex> state(stateMutex_);
    nextPoll_ = std::min(nextPoll_, Clock::now() + PollPeriod);
}

Clock::time_point DeviceSession::nextMonitorWake() const {
    Clock::time_point wake = silence_.nextDue();
    if (link_ != LinkState::Up) return wake;
    wake = std::min(wake, nextPoll_);
    if (const auto pulse = earliestPulseEnd(motion_)) {
        // A poll that would run into the pulse's end waits for it, not awake.
        if (*pulse - wake < PulseGuard) wake = *pulse;
        wake = std::min(wake, *pulse);
    }
    if (motion_.settleUntil) wake = std::min(wake, *motion_.settleUntil);
    return wake;
}

void DeviceSession::runMonitor() {
    std::unique_lock<std::mutex> lock(stateMutex_);
    while (!stopping_) {
        const Clock::time_point wake = nextMonitorWake();
        if (wake == Clock::time_point::max()) monitorWake_.wait(lock);
        else monitorWake_.wait_until(lock, wake);
        if (stopping_) continue;
        const host::ClientSilence::Lapses lapses = silence_.due(Clock::now());
        if (lapses.any()) {
            lock.unlock();
            endLapses(lapses);
            lock.lock();
        }
        if (stopping_ || link_ != LinkState::Up) continue;
        lock.unlock();
        {
            std::lock_guard<std::mutex> command(commandMutex_);
            if (linked()) {
                const Clock::time_point now = Clock::now();
                endDuePulses(now);
                const MotionState motion = this->motion();
                const auto pulse = earliestPulseEnd(motion);
                bool pollDue = false;
                {
                    std::lock_guard<std::mutex> state(stateMutex_);
                    pollDue = now >= nextPoll_ && !(pulse && *pulse - now < PulseGuard);
                    if (pollDue) nextPoll_ = now + (moving() ? PollPeriod : QuietPollPeriod);
                    if (motion_.settleUntil && now >= *motion_.settleUntil)
                        motion_.settleUntil.reset();
                }
                if (pollDue) poll();
            }
        }
        lock.lock();
    }
}

void DeviceSession::endLapses(const host::ClientSilence::Lapses& lapses) {
    using host::ClientSilence;
    for (const ClientSilence::JogLapse& jog : lapses.jogs) {
        std::string ended;
        {
            std::lock_guard<std::mutex> command(commandMutex_);
            if (!linked() || !host_.ledger().jog[jog.axis]) continue;
            const int stopped = host_.endJog(jog.axis);
            ended = stopped == result::Ok ? "stopped" : "could not stop (" + host_.describe(stopped) + ")";
            publish();
        }
        const int axis = pluginAxisOf(jog.axis);
        update([axis](MotionState& state) { state.axisRate[axis] = 0.0; });
        note_("client " + std::to_string(jog.client) + " sent nothing for " +
              std::to_string(ClientSilence::JogSilence.count()) + " s: its MoveAxis on the " +
              (axis == RaAxis ? "RA" : "Dec") + " axis " + ended);
    }
    for (const ClientSilence::ClientId client : lapses.holds) {
        bool last = false;
        {
            std::lock_guard<std::mutex> lock(stateMutex_);
            if (clients_.erase(client) == 0) continue;
            last = clients_.empty() && (link_ == LinkState::Up || link_ == LinkState::Lost);
            if (last) link_ = LinkState::Unlinking;
            linkChanged_.notify_all();
        }
        note_("client " + std::to_string(client) + " sent nothing for " +
              std::to_string(ClientSilence::HoldLapse.count()) + " s: its hold on the mount lapsed" +
              (last ? " (the last one: the link closes)" : ""));
    }
}

void DeviceSession::endDuePulses(Clock::time_point now) {
    const MotionState motion = this->motion();
    for (int axis = 0; axis < AxisCount; ++axis) {
        if (!motion.pulseEnds[axis] || *motion.pulseEnds[axis] > now) continue;
        host_.endPulse(pluginAxisOf(axis));
        update([axis](MotionState& state) { state.pulseEnds[axis].reset(); });
    }
    publish();
}

void DeviceSession::poll() {
    host::MountSnapshot read;
    host_.poll(read);
    if (host_.linkState() != host::LinkState::Up) {
        noteLoss();
        return;
    }
    publish();
    std::lock_guard<std::mutex> lock(stateMutex_);
    if (!read.read) {
        // Until a poll succeeds, what was read before is no answer.
        snapshot_.read = false;
        snapshot_.pollCode = read.pollCode;
        snapshot_.pollProblem = read.pollProblem;
        snapshot_.failedPolls = read.failedPolls;
        return;
    }
    snapshot_ = read;
    if (read.ended.slew && motion_.slewSettleSeconds > 0.0)
        motion_.settleUntil = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(
                                                     motion_.slewSettleSeconds));
}

}  // namespace tolvane::alpaca
