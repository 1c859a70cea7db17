// Whether the mount stands once it acknowledged a stop.
#include "host/mount_host.h"
#include "host/standstill.h"
#include "host/text_sink.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::host {

int MountHost::readWhetherMoving(bool& moving) {
    moving = false;
    wait_(now_() + StopSettleTime);
    // A fresh status first: the poll's slew and tracking answers come from it.
    SlewReadiness readiness;
    TextSink verdict;
    const int status = plugin_.features().reportSlewReadiness(readiness, verdict);
    if (status != result::Ok) return status;
    StandstillSample first;
    int polled = poll(first.read);
    first.at = now_();
    if (polled != result::Ok) return polled;
    if (slewsAfterStop(first)) {
        moving = true;
        return result::Ok;
    }
    wait_(first.at + StandstillSpan);
    StandstillSample second;
    polled = poll(second.read);
    second.at = now_();
    if (polled != result::Ok) return polled;
    moving = turnsBeyondTheSky(first, second);
    return result::Ok;
}

}  // namespace tolvane::host
