// Timed guide pulses: the 1x move, stopped by an INDI timer. The mount stops
// only the axis of the last move, so pulses run one after the other, in the
// order received.
#include <algorithm>
#include <limits>

#include "indi/tolvane_telescope.h"
#include "tolvane/x2/result_codes.h"
#include "tolvane/x2/motion_values.h"

namespace tolvane::indi {
namespace {

using move_direction::East;
using move_direction::North;
using move_direction::South;
using move_direction::West;

INDI_EQ_AXIS axisOf(int direction) { return direction <= South ? AXIS_DE : AXIS_RA; }

}  // namespace

IPState TolvaneTelescope::GuideNorth(uint32_t ms) { return queueGuidePulse(North, ms); }
IPState TolvaneTelescope::GuideSouth(uint32_t ms) { return queueGuidePulse(South, ms); }
IPState TolvaneTelescope::GuideEast(uint32_t ms) { return queueGuidePulse(East, ms); }
IPState TolvaneTelescope::GuideWest(uint32_t ms) { return queueGuidePulse(West, ms); }

IPState TolvaneTelescope::queueGuidePulse(int direction, uint32_t ms) {
    const char* refusal = nullptr;
    if (session_ == nullptr || linkLost_) refusal = "no link to the mount";
    else if (parked_ || parking_) refusal = "the mount is parked: unpark first";
    else if (slewing_) refusal = "the mount is slewing; a pulse would stop the slew";
    else if (movingDirection_ >= 0) refusal = "a manual move is running";
    if (refusal != nullptr) {
        LOGF_ERROR("Guide pulse refused: %s", refusal);
        return IPS_ALERT;
    }
    if (ms == 0) return IPS_OK;
    guidePulses_.push_back({direction, ms});
    if (guideRunning_) return IPS_BUSY;
    if (startGuidePulse()) return IPS_BUSY;
    guidePulses_.clear();
    return IPS_ALERT;
}

bool TolvaneTelescope::startGuidePulse() {
    const GuidePulse& pulse = guidePulses_.front();
    const int started = session_->guiding().startGuideMove(pulse.direction);
    if (started != result::Ok) {
        LOGF_ERROR("Guide pulse refused: %s", refusalOf(started).c_str());
        return false;
    }
    guideRunning_ = true;
    const uint32_t longest = static_cast<uint32_t>(std::numeric_limits<int>::max());
    guideTimer_.start(static_cast<int>(std::min(pulse.ms, longest)));
    return true;
}

void TolvaneTelescope::endGuidePulse() {
    if (!guideRunning_ || guidePulses_.empty()) return;
    guideRunning_ = false;
    const GuidePulse ended = guidePulses_.front();
    guidePulses_.pop_front();
    const int stopped = session_->guiding().endGuideMove();
    if (stopped != result::Ok) {
        LOGF_ERROR("Guide pulse did not stop cleanly: %s", refusalOf(stopped).c_str());
        dropGuidePulses(IPS_ALERT);
        return;
    }
    GuideComplete(axisOf(ended.direction));
    while (!guidePulses_.empty()) {
        if (startGuidePulse()) return;
        INumberVectorProperty& axis =
            axisOf(guidePulses_.front().direction) == AXIS_DE ? GuideNSNP : GuideWENP;
        guidePulses_.pop_front();
        axis.s = IPS_ALERT;
        IDSetNumber(&axis, nullptr);
    }
}

void TolvaneTelescope::dropGuidePulses(IPState state) {
    guideTimer_.stop();
    if (guideRunning_ && session_ != nullptr && !linkLost_) session_->guiding().endGuideMove();
    guideRunning_ = false;
    guidePulses_.clear();
    for (INumberVectorProperty* axis : {&GuideNSNP, &GuideWENP}) {
        if (axis->s != IPS_BUSY) continue;
        axis->s = state;
        IDSetNumber(axis, nullptr);
    }
}

}  // namespace tolvane::indi
