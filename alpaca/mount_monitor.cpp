// The monitor: while the link is up it polls the plug-in at a fixed pace, so the
// line carries the same polls whatever the number of clients, follows the
// motions clients started and ends guide pulses on time.
#include <algorithm>
#include <chrono>

#include "alpaca/axes.h"
#include "alpaca/device_session.h"
#include "tolvane/x2/extension_capabilities.h"
#include "tolvane/x2/motion_values.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::alpaca {
namespace {

using namespace std::chrono_literals;

constexpr auto PollPeriod = 200ms;
// A poll that could run into a pulse's end (a few exchanges, longer on a busy
// computer) waits for it.
constexpr auto PulseGuard = 150ms;
constexpr int FailuresBeforeLinkLost = 3;
// The plug-in reads the mount's status at least this often while it is polled.
constexpr auto StatusAgeLimit = 2500ms;

std::optional<Clock::time_point> earliestPulseEnd(const MotionState& motion) {
    std::optional<Clock::time_point> earliest;
    for (const auto& end : motion.pulseEnds)
        if (end && (!earliest || *end < *earliest)) earliest = end;
    return earliest;
}

}  // namespace

Clock::time_point DeviceSession::nextMonitorWake() const {
    Clock::time_point wake = Clock::time_point::max();
    if (link_ != LinkState::Up) return wake;
    wake = nextPoll_;
    if (const auto pulse = earliestPulseEnd(motion_)) wake = std::min(wake, *pulse);
    if (motion_.settleUntil) wake = std::min(wake, *motion_.settleUntil);
    return wake;
}

void DeviceSession::runMonitor() {
    std::unique_lock<std::mutex> lock(stateMutex_);
    while (!stopping_) {
        const Clock::time_point wake = nextMonitorWake();
        if (wake == Clock::time_point::max()) monitorWake_.wait(lock);
        else monitorWake_.wait_until(lock, wake);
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
                    if (pollDue) nextPoll_ = now + PollPeriod;
                    if (motion_.settleUntil && now >= *motion_.settleUntil)
                        motion_.settleUntil.reset();
                }
                if (pollDue) {
                    poll();
                    if (linked()) followMotions();
                }
            }
        }
        lock.lock();
    }
}

void DeviceSession::endDuePulses(Clock::time_point now) {
    const MotionState motion = this->motion();
    for (int axis = 0; axis < AxisCount; ++axis) {
        if (!motion.pulseEnds[axis] || *motion.pulseEnds[axis] > now) continue;
        plugin_->guiding().endAxisMove(pluginAxisOf(axis));
        update([axis](MotionState& state) { state.pulseEnds[axis].reset(); });
    }
}

void DeviceSession::poll() {
    MountSnapshot read;
    const int position = plugin_->driver().reportRaDec(read.rightAscension, read.declination);
    if (position != result::Ok) {
        const MemberReply why = refusal(position);
        bool lost = false;
        {
            // Until a poll succeeds, what was read before is no answer.
            std::lock_guard<std::mutex> lock(stateMutex_);
            lost = ++failedPolls_ >= FailuresBeforeLinkLost;
            snapshot_.read = false;
            snapshot_.pollProblem = why.errorMessage;
        }
        if (lost) loseLink(why.errorMessage);
        return;
    }
    // The tracking report and the parked query refresh the status within their windows.
    double raRate = 0.0;
    double decRate = 0.0;
    plugin_->tracking().reportTrackingRates(read.tracking, raRate, decRate);
    read.parked = plugin_->park().queryParked();
    MountStatusReport status;
    if (plugin_->mountStatus().reportMountStatus(status) == result::Ok) {
        read.beyondPole = status.beyondThePole;
        read.rateCode = status.trackingRateCode;
        read.systemState = status.systemState;
        read.atZero = status.systemState == reported_state::StoppedAtZero;
        read.siteKnown = status.siteSet;
        read.latitude = status.latitude;
        read.eastLongitude = status.eastLongitude;
    }
    read.read = true;
    std::lock_guard<std::mutex> lock(stateMutex_);
    failedPolls_ = 0;
    read.model = snapshot_.model;
    read.firmware = snapshot_.firmware;
    read.mountRefracts = snapshot_.mountRefracts;
    snapshot_ = read;
}

void DeviceSession::followMotions() {
    const MotionState motion = this->motion();
    if (motion.homeSearchSince) {
        // Not slewing on a status read since the search began: at zero, or stopped elsewhere.
        const bool over = Clock::now() - *motion.homeSearchSince > StatusAgeLimit &&
                          !reported_state::isSlewing(snapshot().systemState);
        if (over)
            update([](MotionState& state) {
                state.slewing = false;
                state.homeSearchSince.reset();
            });
    } else if (motion.slewing) {
        bool complete = false;
        if (plugin_->slew().querySlewDone(complete) == result::Ok && complete) {
            plugin_->slew().finishSlew();
            readEndPosition();
            update([](MotionState& state) {
                state.slewing = false;
                if (state.slewSettleSeconds > 0.0)
                    state.settleUntil =
                        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(state.slewSettleSeconds));
            });
        }
    }
    if (motion.parking) {
        bool complete = false;
        if (plugin_->park().queryParkDone(complete) == result::Ok && complete) {
            plugin_->park().finishPark();
            readEndPosition();
            update([](MotionState& state) { state.parking = false; });
            noteParked(true);
        }
    }
    if (motion.unparking) {
        bool complete = false;
        if (plugin_->unpark().queryUnparkDone(complete) == result::Ok && complete) {
            plugin_->unpark().finishUnpark();
            update([](MotionState& state) { state.unparking = false; });
            noteParked(false);
        }
    }
}

// Where the motion ended, before clients hear it ended: the poll's position was read
// while the mount still moved.
void DeviceSession::readEndPosition() {
    double rightAscension = 0.0;
    double declination = 0.0;
    if (plugin_->driver().reportRaDec(rightAscension, declination) != result::Ok) return;
    std::lock_guard<std::mutex> lock(stateMutex_);
    snapshot_.rightAscension = rightAscension;
    snapshot_.declination = declination;
}

void DeviceSession::readAfterLink() {
    poll();
    HardwareInfoInterface& hardware = plugin_->hardware();
    const std::string model = host::textOf(&HardwareInfoInterface::reportModel, hardware);
    const std::string firmware = host::textOf(&HardwareInfoInterface::reportFirmware, hardware);
    const bool refracts = !plugin_->driver().queryNeedsRefraction();
    MountSnapshot read;
    {
        std::lock_guard<std::mutex> lock(stateMutex_);
        snapshot_.model = model;
        snapshot_.firmware = firmware;
        snapshot_.mountRefracts = refracts;
        read = snapshot_;
    }
    update([&read](MotionState& motion) {
        // The plug-in chose the King rate at link; a custom rate reads as sidereal.
        switch (read.rateCode) {
        case tracking_rate_code::Sidereal:
        case tracking_rate_code::Custom:
            motion.driveRate = drive_rate::Sidereal;
            break;
        case tracking_rate_code::Lunar:
            motion.driveRate = drive_rate::Lunar;
            break;
        case tracking_rate_code::Solar:
            motion.driveRate = drive_rate::Solar;
            break;
        default:
            motion.driveRate = drive_rate::King;
            break;
        }
    });
}

}  // namespace tolvane::alpaca
