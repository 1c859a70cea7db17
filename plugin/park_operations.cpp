// Parking and unparking, and following both to completion. Parked and
// unparked are read from the mount's status each time.
#include "plugin/guarded_call.h"

namespace tolvane {
namespace {

// The tracking report's verdict; it may refresh the status once more.
bool mountTracking(MountController& controller) {
    bool trackingOn = false;
    double raRate = 0.0;
    double decRate = 0.0;
    controller.currentTrackingRate(trackingOn, raRate, decRate);
    return trackingOn;
}

}  // namespace

// Parked: the status says so and the mount, seen by the tracking report, is not tracking.
bool X2Mount::queryParked() {
    return guard.run(guard::OnTheLink, [&] {
        bool parked = false;
        if (controller.isParked(parked) != result::Ok || !parked) return false;
        return !mountTracking(controller);
    });
}

int X2Mount::beginPark() {
    return failingAsCommandFailed(nullptr, [&] { return controller.parkMount(); });
}

int X2Mount::queryParkDone(bool& complete) {
    return failingAsCommandFailed(nullptr, [&] { return controller.isParked(complete); });
}

int X2Mount::finishPark() { return result::Ok; }

int X2Mount::beginUnpark() {
    return failingAsCommandFailed(nullptr, [&] { return controller.unparkMount(); });
}

// Unparked: the status no longer says parked, or the mount tracks. A failed
// refresh reports done along with the failure.
int X2Mount::queryUnparkDone(bool& complete) {
    return failingAsCommandFailed(nullptr, [&] {
        complete = false;
        bool parked = false;
        const int refreshed = controller.isParked(parked);
        if (refreshed != result::Ok) {
            complete = true;
            return refreshed;
        }
        complete = !parked || mountTracking(controller);
        return result::Ok;
    });
}

int X2Mount::finishUnpark() { return result::Ok; }

}  // namespace tolvane
