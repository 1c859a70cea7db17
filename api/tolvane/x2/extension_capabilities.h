#pragma once
// Capabilities the plug-in offers its own hosts (the INDI driver, the tolvane
// command) beyond the planetarium's interfaces. The planetarium never asks for
// them. Every operation needs the link (NotLinked otherwise) and holds the host
// I/O mutex; unlike the planetarium's operations, each returns the failing
// step's own code unchanged (LocationNotSet, SlewRejected, ReplyTooShort, a
// serial error...), and RefusalReasonInterface puts it in words.
#include "tolvane/x2/host_services.h"
#include "tolvane/x2/motion_values.h"

namespace capability {
inline constexpr const char ClockAndSitePush[] = "org.tolvane.ClockAndSitePushInterface/1";
inline constexpr const char RefusalReason[] = "org.tolvane.RefusalReasonInterface/1";
inline constexpr const char MountFeatures[] = "org.tolvane.MountFeaturesInterface/1";
inline constexpr const char GuideMove[] = "org.tolvane.GuideMoveInterface/2";
inline constexpr const char MountStatus[] = "org.tolvane.MountStatusInterface/1";
inline constexpr const char CustomTracking[] = "org.tolvane.CustomTrackingInterface/1";
inline constexpr const char LinkChoices[] = "org.tolvane.LinkChoicesInterface/1";
}  // namespace capability

namespace tolvane::result {
// A guide move was refused because the mount slews or flips; nothing was sent.
inline constexpr int MountSlewing = 219;
// A guide move was refused because the mount is parked; nothing was sent.
inline constexpr int MountParked = 220;
// An axis move was refused: the other axis moves at another speed, and the
// mount has one speed for both; nothing was sent.
inline constexpr int OtherAxisAtAnotherSpeed = 221;
}  // namespace tolvane::result

// Pushes the host facade's clock or site into the mount now, as the settings
// dialog's two buttons do (without asking).
class ClockAndSitePushInterface {
public:
    virtual ~ClockAndSitePushInterface() = default;
    // Daylight saving, UTC offset, then date and time; the first failure ends it.
    virtual int pushClockNow() = 0;
    // The facade's latitude and (negated, for the mount) longitude.
    virtual int pushSiteNow() = 0;
};

// How a step failed.
namespace failure_kind {
inline constexpr int None = 0;
inline constexpr int Refused = 1;   // the mount answered no
inline constexpr int Silent = 2;    // no reply, or a cut-short one, in time
inline constexpr int Garbled = 3;   // a reply that does not read as this command's
inline constexpr int LineGone = 4;  // the serial port failed (the code is the port's)
inline constexpr int NotSent = 5;   // the plug-in refused before the mount was asked
}  // namespace failure_kind

inline constexpr int CommandHeadSize = 16;

// The step that failed: the command without its arguments (":SLO", ":MS1"),
// "" when nothing was sent, its result code and how it failed.
struct FailedStep {
    char commandHead[CommandHeadSize] = {};
    int code = 0;
    int kind = failure_kind::None;
};

// Why the last operation that failed was refused: the one vocabulary every
// host shows people.
class RefusalReasonInterface {
public:
    virtual ~RefusalReasonInterface() = default;
    // The code of the last failure of any guarded operation (0 when none yet).
    virtual int lastRefusalCode() = 0;
    // One sentence for it, e.g. "the mount refused the site's longitude"; "" when none.
    virtual void reportLastRefusal(TextOutInterface& sink) = 0;
    // The step of that failure, and its name in words ("the site's longitude",
    // "" when nothing was sent).
    virtual void reportLastFailedStep(FailedStep& step, TextOutInterface& stepName) = 0;
    // Until the next failure, lastRefusalCode is 0 and the sentence "".
    virtual void forgetLastRefusal() = 0;
};

// The status panel's four checks.
struct SlewReadiness {
    bool siteValid = false;              // site set, or the GPS has it
    bool utcOffsetRead = false;          // the mount reported its UTC offset
    bool daylightSavingRead = false;     // and its daylight-saving flag
    bool zeroPositionConfirmed = false;  // searched or confirmed on this link
};

// The settings dialog's mount features.
class MountFeaturesInterface {
public:
    virtual ~MountFeaturesInterface() = default;
    virtual int searchMechanicalZero() = 0;  // sets the zero confirmation on success
    virtual int gotoZeroPosition() = 0;
    virtual int gotoFlatsPosition() = 0;  // points straight up and stops tracking
    // The person vouches that the mount stands at its zero position.
    virtual int confirmZeroPosition() = 0;
    virtual int storeParkPosition(double azimuthHours, double altitudeDegrees) = 0;
    virtual int reportParkPosition(double& azimuthHours, double& altitudeDegrees) = 0;
    virtual int storeAltitudeLimit(int degrees) = 0;
    virtual int reportAltitudeLimit(int& degrees) = 0;
    // treatment: 0 stop at the limit, 1 flip there.
    virtual int storeMeridianTreatment(int treatment, int degreesPastMeridian) = 0;
    virtual int reportMeridianTreatment(int& treatment, int& degreesPastMeridian) = 0;
    // Reads the mount's status and time zone; the sink gets "Good to Slew" when
    // all four checks hold, else "Do Not Slew: " and the first that fails ("the
    // zero position is not confirmed since the link").
    virtual int reportSlewReadiness(SlewReadiness& readiness, TextOutInterface& verdict) = 0;
};

// Guide moves and moves of each axis on its own: the open-loop move's speeds,
// refused (MountSlewing, MountParked) rather than aborting a slew or leaving the
// park. The status is read first unless one read in the last half second says
// the mount neither slews nor is parked. The Dec axis moves north or south, the
// RA axis east or west; both axes can move at once, and each stops alone.
class GuideMoveInterface {
public:
    virtual ~GuideMoveInterface() = default;
    // direction: 0 north, 1 south, 2 east, 3 west; at the guide speed.
    virtual int startGuideMove(int direction) = 0;
    // Stops the axis of the last move started.
    virtual int endGuideMove() = 0;
    // rateIndex as the open-loop move counts its speeds (0, the guide speed, is
    // the slowest). OtherAxisAtAnotherSpeed when the other axis moves at another.
    virtual int startAxisMove(int direction, int rateIndex) = 0;
    // axis: 0 Dec, 1 RA. Sends the axis's stop whether or not a move of this
    // link runs on it (a move cut off by a lost line runs on in the mount).
    virtual int endAxisMove(int axis) = 0;
    // The mount's stop of all motion: ends a slew (goto, park, flip) and both
    // axes' moves; tracking goes on.
    virtual int stopAllMotion() = 0;
    // The speed of guide moves, in multiples of the sidereal rate; needs no link.
    virtual int reportGuideRate(double& siderealMultiple) = 0;
};

// What the mount's last status reply said, as the plug-in holds it; nothing is
// sent to the mount.
inline constexpr int StatusWordsSize = 64;

// MountStatusReport's systemState codes its hosts act on.
namespace reported_state {
inline constexpr int Slewing = 2;
inline constexpr int Flipping = 4;  // the mount's own slew across the meridian
inline constexpr int Parked = 6;
inline constexpr int StoppedAtZero = 7;
inline constexpr bool isSlewing(int systemState) {
    return systemState == Slewing || systemState == Flipping;
}
}  // namespace reported_state

// The mount's last status, with the settings dialog's status-panel words for
// its codes.
struct MountStatusReport {
    int systemState = 0;  // 0 stopped, 1 tracking, 2 slewing, 3 guiding, 4 flipping,
                          // 5 tracking with PEC, 6 parked, 7 stopped at zero
    int gpsState = 0;     // 0 broken or missing, 1 no data yet, 2 data valid
    int timeSource = 0;   // 0 unknown, 1 RS232 or Ethernet, 2 hand controller, 3 GPS
    int trackingRateCode = 0;
    bool parked = false;
    // As TrackingRatesInterface reports them.
    bool tracking = false;
    double raRate = 0.0;
    double decRate = 0.0;
    bool beyondThePole = false;
    bool siteSet = false;  // and then latitude and east longitude hold it
    double latitude = 0.0;
    double eastLongitude = 0.0;
    char systemStateWords[StatusWordsSize] = {};
    char gpsStateWords[StatusWordsSize] = {};
    char timeSourceWords[StatusWordsSize] = {};
    char trackingRateWords[StatusWordsSize] = {};
};

class MountStatusInterface {
public:
    virtual ~MountStatusInterface() = default;
    // 0 sidereal, 1 lunar, 2 solar, 3 King, 4 custom.
    virtual int reportTrackingRateCode(int& code) = 0;
    // The site the mount holds, longitude east positive; LocationNotSet when it
    // holds none.
    virtual int reportMountSite(double& latitude, double& eastLongitude) = 0;
    // All of the last status; reportSlewReadiness reads a fresh one.
    virtual int reportMountStatus(MountStatusReport& status) = 0;
};

// Tracking at a ratio to sidereal the host chooses, as the mount's custom rate
// even where the ratio is a preset rate's (the lunar rate is about 0.9635).
class CustomTrackingInterface {
public:
    virtual ~CustomTrackingInterface() = default;
    // The ratio, the custom rate, then tracking on unless the mount tracks already.
    // Refused, with nothing sent, outside SlowestCustomRatio to FastestCustomRatio.
    virtual int startCustomTracking(double siderealRatio) = 0;
};

// How the driver's links begin, for a host that links for each command it runs.
class LinkChoicesInterface {
public:
    virtual ~LinkChoicesInterface() = default;
    // keep: from the next link on, the link reads the mount's status in place of
    // selecting the King rate, and the mount tracks on at its own rate. Needs no link.
    virtual int keepTrackingRateAtLink(bool keep) = 0;
};
