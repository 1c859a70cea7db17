/*
 * Answers from the state the controller already holds, so the values are as old as the last
 * replies it took in. The full report gathers codes, rates, pier side and site in one guarded run
 * and takes its words from the status panel's table, which keeps the wording the same as in the
 * dialog. Coordinates are given out only after the controller's location check.
 */
#include "plugin/mount_status_capability.h"

#include <cstdio>

#include "dialog/status_panel_texts.h"
#include "plugin/pier_side.h"
#include "protocol/status_codes.h"

namespace tolvane {

MountStatusCapability::MountStatusCapability(Guard& guard, MountController& controller)
    : guard_(guard), controller_(controller) {}

int MountStatusCapability::reportTrackingRateCode(int& code) {
    return guard_.run(guard::OnTheLink, [&] {
        code = controller_.state().trackingRateCode;
        return result::Ok;
    });
}

int MountStatusCapability::reportMountStatus(MountStatusReport& status) {
    return guard_.run(guard::OnTheLink, [&] {
        const MountState& mount = controller_.state();
        // Starts from defaults, so without a valid site the latitude and longitude stay at their
        // default values; callers must look at siteSet before using them.
        status = MountStatusReport{};
        status.systemState = mount.systemState;
        status.gpsState = mount.gpsState;
        status.timeSource = mount.timeSource;
        status.trackingRateCode = mount.trackingRateCode;
        status.parked = mount.systemState == system_state::Parked;
        controller_.reportedTrackingRate(status.tracking, status.raRate, status.decRate);
        status.beyondThePole = beyondThePole(mount);
        controller_.isLocationValid(status.siteSet);
        if (status.siteSet) {
            status.latitude = mount.latitude;
            status.eastLongitude = mount.longitude;
        }
        using dialog::StatusPanelRow;
        // Ties each word buffer to its table column and its code. The buffers are references into
        // the caller's report, so the loop below writes there directly, and a further worded code
        // needs only one more row.
        const struct {
            char (&words)[StatusWordsSize];
            const char* StatusPanelRow::*column;
            int code;
        } texts[] = {
            {status.systemStateWords, &StatusPanelRow::systemState, mount.systemState},
            {status.gpsStateWords, &StatusPanelRow::gpsState, mount.gpsState},
            {status.timeSourceWords, &StatusPanelRow::timeSource, mount.timeSource},
            {status.trackingRateWords, &StatusPanelRow::trackingRate, mount.trackingRateCode},
        };
        // Longer words are cut to StatusWordsSize - 1 characters and still terminated.
        for (const auto& text : texts)
            std::snprintf(text.words, StatusWordsSize, "%s",
                          dialog::statusPanelText(text.column, text.code));
        return result::Ok;
    });
}

int MountStatusCapability::reportMountSite(double& latitude, double& eastLongitude) {
    return guard_.run(guard::OnTheLink, [&] {
        bool valid = false;
        controller_.isLocationValid(valid);
        // Returns before either output is written, so the caller's values stay as they were.
        if (!valid) return result::LocationNotSet;
        latitude = controller_.state().latitude;
        eastLongitude = controller_.state().longitude;
        return result::Ok;
    });
}

}  // namespace tolvane
