#pragma once
// What one run of the command (or one line of the shell) asks for, as typed and
// then as checked.
#include <optional>
#include <string>
#include <vector>

#include "host/observing_site.h"
#include "tools/tolvane/apparent_place.h"
#include "tools/tolvane/mount_feature_request.h"

namespace tolvane::cli {

enum class Subcommand {
    None,
    Info,
    Status,
    Goto,
    Sync,
    Abort,
    Track,
    Park,
    Unpark,
    Jog,
    Shell,
    Demo,
    Settings,
    Config,
    Ports,
    MountFeature
};

// How much is said on standard error besides results and failures.
enum class Verbosity { Quiet, Normal, Verbose };

enum class ConfigAction { Show, Set, Unset };

enum class TrackingChoice { Sidereal, Lunar, Solar, King, Off, Custom };

// How to reach the mount; fixed for a whole run, the shell's included.
struct LinkOptions {
    std::string port;  // empty: the stored "PortName" (the built-in simulator with simulator)
    bool portGiven = false;
    bool simulator = false;    // --sim: the built-in simulator, never a stored port
    std::string settingsPath;  // empty: the default settings file
    std::optional<host::ObservingSite> site;
    bool pushTimeSite = false;
    std::string pluginPath;  // empty: found beside the command
    std::string logPath;     // empty: the driver's log lines and the exchanges are dropped
    Verbosity verbosity = Verbosity::Normal;  // Verbose: every exchange on standard error too
    std::optional<double> timeZoneHours;      // standard offset; empty: the system's
    std::optional<bool> daylightSaving;       // empty: the system's
};

struct Request {
    LinkOptions link;
    bool json = false;
    double timeLimitSeconds = 600.0;

    Subcommand subcommand = Subcommand::None;
    // zero, flats, park-position, altitude-limit, meridian, readiness, push
    MountFeatureRequest feature;
    // goto, sync: as typed, then read.
    std::string raText;
    std::string decText;
    bool j2000 = false;         // typed as catalogue coordinates; ra and dec hold them as JNow
    bool hourAngle = false;     // raText is an hour angle: ra is known only at the mount
    double hourAngleHours = 0.0;
    EquatorialPlace catalogue;  // as typed, with j2000
    double ra = 0.0;            // hours, JNow
    double dec = 0.0;           // degrees, JNow
    // track
    TrackingChoice tracking = TrackingChoice::Sidereal;
    std::string raRateText;
    std::string decRateText;
    double raRate = 0.0;   // arcseconds per second short of sidereal
    double decRate = 0.0;  // arcseconds per second
    // jog: the rate is checked against the driver's names later.
    std::string directionText;
    std::string jogRateText;
    std::string jogSecondsText;
    int direction = 0;
    int jogRate = 0;  // index, once the driver has judged jogRateText
    std::string jogRateName;
    double jogSeconds = 0.0;

    // config show|set|unset KEY [VALUE…]
    ConfigAction configAction = ConfigAction::Show;
    std::string configKey;
    std::vector<std::string> configValues;

    // Typed but not yet read: --site, --time-limit.
    std::string siteLatitudeText;
    std::string siteLongitudeText;
    std::string timeLimitText;
    std::string timeZoneText;
    std::string daylightSavingText;
};

// push site: the site goes to the mount now.
inline bool sendsSite(const Request& request) {
    return request.subcommand == Subcommand::MountFeature &&
           request.feature.feature == MountFeature::PushSite;
}

}  // namespace tolvane::cli
