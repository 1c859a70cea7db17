// A slew the mount may have started without saying so: stopped and read back.
#include "host/mount_host.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::host {

void MountHost::stopUnansweredSlew(int code) {
    unansweredStart_.code = code;
    unansweredStart_.words = describeNow(code);
    ledger_.slewUnsure = true;
    std::string& words = unansweredStart_.words;
    const int stopped = plugin_.guiding().stopAllMotion();
    if (stopped != result::Ok) {
        words += "; the stop sent after it failed: " + describeNow(stopped) +
                 "; the mount may be moving";
        return;
    }
    quieten();
    bool moving = false;
    const int read = readWhetherMoving(moving);
    if (read != result::Ok) {
        words += "; it was told to stop, but whether it stands could not be read: " +
                 describeNow(read);
    } else if (moving) {
        words += "; it was told to stop but moves on: stop it at the mount";
    } else {
        words += "; it was told to stop, and it stands";
        ledger_.slewUnsure = false;
    }
    // The reads since left no failure of their own in the plug-in's record.
    plugin_.refusals().forgetLastRefusal();
}

}  // namespace tolvane::host
