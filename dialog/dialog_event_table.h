#pragma once
// The settings dialog's events: the question each asks first, its action and
// the message shown when the action fails.
#include <cstring>
#include <iterator>

#include "dialog/dialog_actions.h"
#include "protocol/clock_and_site_push.h"
#include "protocol/status_codes.h"

namespace tolvane::dialog {

// The location question, by the mount's GPS state: absent, other, valid.
inline constexpr const char* LocationQuestions[] = {
    "Are you sure you want to send the location from TheSky to the mount?  Seems your GPS is "
    "absent or not working so be sure this lat/long is accurate.",
    "Are you sure you want to send the location from TheSky to the mount?  If the GPS gets "
    "acquired, this will be overwritten.",
    "Are you sure you want to send the location from TheSky to the mount?  This will overwrite "
    "the GPS that was acquired.",
};

// The time push stops at its first failing step; each has its message.
// Indexed by ClockPushStep.
inline constexpr const char* TimePushErrors[] = {
    "Error calculating DST from TheSky : %d",
    "Error setting DST on mount : %d",
    "Error setting UTC offset : %d.  DST was set successfully.",
    "Error setting date/time on mount : %d.  Both UTC offset and DST were indeed successfully set.",
};

constexpr const char* timePushError(ClockPushStep failedStep) {
    return TimePushErrors[static_cast<int>(failedStep)];
}

struct DialogEvent {
    const char* name;
    const char* question;              // null: acted on without asking
    const char* const* questionByGps;  // instead of question: LocationQuestions
    DialogAction action;
    const char* errorFormat;  // printf with the code; null: nothing shown
};

inline constexpr DialogEvent DialogEvents[] = {
    {"on_pushButton_7_clicked", nullptr, LocationQuestions, pushSiteLocation,
     "Error setting location: %d"},
    {"on_pushButton_6_clicked",
     "Are you sure you want to send the time, timezone, UTC offset, and date from TheSky to the "
     "mount ?",
     nullptr, pushDateAndTime, timePushError(ClockPushStep::HostClock)},
    {"on_pushButton_2_clicked", "Are you sure you want to set the park position ?", nullptr,
     storeParkPosition, "Error setting park position : %d"},
    {"on_pushButton_3_clicked", "Are you sure you want to go to zero position ?", nullptr,
     goToZeroPosition, "Error going to zero/home position : %d"},
    {"on_pushButton_4_clicked", "Are you sure you want to search for mechanical zero position ?",
     nullptr, searchMechanicalZero, "Error searching mechanical zero/home position : %d"},
    {"on_pushButton_5_clicked",
     "Are you sure you want to move the mount to point straight up and take flats ?", nullptr,
     goToFlatsPosition, "Error going to straight-up position to take flats : %d"},
    {"on_pushButton_8_clicked", "Are you sure you want to set the altitude limit ?", nullptr,
     storeAltitudeLimit, "Error setting altitude limit : %d"},
    {"on_pushButton_9_clicked",
     "Are you sure you want to set both the meridian treatment (flip vs stop) AND set the "
     "degrees past meridian ?",
     nullptr, storeMeridianTreatment, "Error setting meridian treatment : %d"},
    {"on_timer", nullptr, nullptr, refreshStatus, nullptr},
};

// The event of that exact name; null for any other.
inline const DialogEvent* findDialogEvent(const char* name) {
    if (name == nullptr) return nullptr;
    for (const DialogEvent& event : DialogEvents)
        if (std::strcmp(event.name, name) == 0) return &event;
    return nullptr;
}

// The question to confirm before acting; null when the event asks none.
inline const char* questionFor(const DialogEvent& event, int gpsState) {
    if (event.questionByGps == nullptr) return event.question;
    const int row = gpsState == gps_state::BrokeOrMissing ? 0
                    : gpsState == gps_state::DataValid    ? 2
                                                          : 1;
    return event.questionByGps[row];
}

}  // namespace tolvane::dialog
