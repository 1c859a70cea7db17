// Timed guide pulses at the guide speed, stopped by an INDI timer of their
// axis: pulses on the two axes run at once, each stopped by its own command.
#include <algorithm>
#include <chrono>
#include <limits>

#include "indi/tolvane_telescope.h"
#include "tolvane/x2/motion_values.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::indi {
namespace {

using move_direction::East;
using move_direction::North;
using move_direction::South;
using move_direction::West;

}  // namespace

IPState TolvaneTelescope::GuideNorth(uint32_t ms) { return startGuidePulse(North, ms); }
IPState TolvaneTelescope::GuideSouth(uint32_t ms) { return startGuidePulse(South, ms); }
IPState TolvaneTelescope::GuideEast(uint32_t ms) { return startGuidePulse(East, ms); }
IPState TolvaneTelescope::GuideWest(uint32_t ms) { return startGuidePulse(West, ms); }

// Starts the motion through the mount session and then the axis's timer for the same length. Axis
// 0 is north-south and axis 1 is east-west.
IPState TolvaneTelescope::startGuidePulse(int direction, uint32_t ms) {
    const int axis = host::axisOfDirection(direction);
    const std::string refusal = linkProblem();
    if (!refusal.empty()) {
        LOGF_ERROR("Guide pulse refused: %s", refusal.c_str());
        return IPS_ALERT;
    }
    // A pulse of no length ends the one running on its axis, if there is one, and starts nothing.
    if (ms == 0) {
        if (pulseShown_[axis]) endGuidePulse(axis);
        return IPS_OK;
    }
    // The timer takes an int, so a longer request is cut to 2147483647 ms, nearly 25 days.
    const uint32_t longest = static_cast<uint32_t>(std::numeric_limits<int>::max());
    const int length = static_cast<int>(std::min(ms, longest));
    const int started = mount_->startPulse(direction, std::chrono::milliseconds(length));
    if (started != result::Ok) {
        LOGF_ERROR("Guide pulse failed: %s", refusalOf(started).c_str());
        return IPS_ALERT;
    }
    // Set only once the mount has accepted the pulse. A refused start leaves the flag and timer of
    // an earlier pulse on this axis as they were.
    pulseShown_[axis] = true;
    pulseTimer_[axis].start(length);
    return IPS_BUSY;
}

void TolvaneTelescope::endGuidePulse(int axis) {
    if (!pulseShown_[axis]) return;
    // Cleared before the stop is sent, so a second call for the same pulse returns at once and
    // sends no second stop.
    pulseShown_[axis] = false;
    pulseTimer_[axis].stop();
    INumberVectorProperty& property = axis == 0 ? GuideNSNP : GuideWENP;
    // A client that sends one element next does not replay the other.
    property.np[0].value = property.np[1].value = 0;
    // A missing session counts as NotLinked and returns below, so mount_ can be used without a
    // check after that.
    const int stopped = mount_ != nullptr ? mount_->endPulse(axis) : result::NotLinked;
    if (stopped != result::Ok) {
        LOGF_ERROR("The guide pulse did not stop: %s", refusalOf(stopped).c_str());
        property.s = IPS_ALERT;
        IDSetNumber(&property, nullptr);
        return;
    }
    if (!mount_->stopNote().empty()) LOGF_WARN("The guide pulse stopped: %s", mount_->stopNote().c_str());
    // Tells INDI that the pulse on this axis is over; north-south is its declination axis.
    GuideComplete(axis == 0 ? AXIS_DE : AXIS_RA);
}

void TolvaneTelescope::endGuidePulses(IPState state) {
    for (int axis = 0; axis < 2; ++axis) {
        if (!pulseShown_[axis]) continue;
        endGuidePulse(axis);
        INumberVectorProperty& property = axis == 0 ? GuideNSNP : GuideWENP;
        // Set after endGuidePulse has sent its own result, so the last state a client sees is the
        // caller's. An axis with no pulse shown sends nothing.
        property.s = state;
        IDSetNumber(&property, nullptr);
    }
}

}  // namespace tolvane::indi
