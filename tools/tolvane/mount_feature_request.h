#pragma once
// The settings dialog's mount features as subcommands: what was asked, as typed
// and then as checked. They reach the plug-in through its own capabilities.
#include <string>

namespace CLI {
class App;
}

namespace tolvane::cli {

struct Request;

enum class MountFeature {
    ZeroSearch,
    ZeroGoto,
    ZeroConfirm,
    Flats,
    ParkPosition,
    AltitudeLimit,
    Meridian,
    Readiness,
    PushTime,
    PushSite
};

struct MountFeatureRequest {
    MountFeature feature = MountFeature::Readiness;
    // park-position AZ ALT, altitude-limit DEGREES, meridian stop|flip DEGREES; all
    // empty: show what the mount has.
    std::string firstText;
    std::string secondText;
    bool change = false;
    double azimuthDegrees = 0.0;
    double altitudeDegrees = 0.0;
    int degrees = 0;
    int treatment = 0;  // 0 stop, 1 flip
};

class ValueWords;

// zero, flats, park-position, altitude-limit, meridian, readiness, push; the words
// Tab offers for their values go to words.
void defineMountFeatureSubcommands(CLI::App& app, Request& request, ValueWords& words);

// "" or one sentence; fills the checked values.
std::string mountFeatureProblem(MountFeatureRequest& request);

}  // namespace tolvane::cli
