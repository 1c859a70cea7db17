#pragma once
// Everything the simulated mount holds, in the units the mount uses on the wire.
#include <string>

namespace tolvane::sim {

// The system-state digit of the status reply.
enum class SystemState : int {
    StoppedElsewhere = 0,
    Tracking = 1,
    Slewing = 2,
    Guiding = 3,
    MeridianFlipping = 4,
    TrackingWithPec = 5,
    Parked = 6,
    AtZero = 7,
};

// Where the running slew ends.
enum class SlewGoal { None, SkyTarget, HorizonTarget, Park, Zero, ZeroSearch, MeridianFlip };

enum class JogDirection { North, South, East, West };

struct MountState {
    std::string modelCode;
    std::string mainboardFirmware;
    std::string handsetFirmware;

    // Angles in 0.01 arcsecond; longitude east positive.
    int latitudeUnits = 0;
    int longitudeUnits = 0;
    int gpsState = 0;
    int timeSource = 0;

    std::string utcOffset;  // sign and three digits of minutes, e.g. "+480"
    bool daylightSaving = false;
    double millisSinceJ2000 = 0;  // the mount's clock (UTC)

    double raUnits = 0;   // [0, 129,600,000)
    double decUnits = 0;  // [-32,400,000, 32,400,000]
    int pierSide = 0;     // 1: the tube looks east, beyond the pole

    SystemState systemState = SystemState::AtZero;
    bool trackingEnabled = false;  // what the mount does once it stands still
    int trackingRateCode = 0;      // 0 sidereal, 1 lunar, 2 solar, 3 King, 4 custom
    double customRateRatio = 1.0;  // of the sidereal rate

    int parkAltitudeUnits = 0;
    int parkAzimuthUnits = 0;  // full circle 129,600,000
    int altitudeLimitDegrees = 0;
    int meridianTreatment = 0;
    int meridianDegrees = 0;

    int targetRaUnits = 0;
    int targetDecUnits = 0;
    int targetAltitudeUnits = 0;
    int targetAzimuthUnits = 0;

    SlewGoal slewGoal = SlewGoal::None;
    double flipTravelLeftUnits = 0;  // a meridian flip turns the axes without moving on the sky
    int jogSpeedIndex = 1;           // 1..7: 1x, 2x, 8x, 16x, 64x, 128x, 256x sidereal
    int raJog = 0;                   // -1 west, 0 still, +1 east
    int decJog = 0;                  // -1 south, 0 still, +1 north
    int zeroSearchesDone = 0;
    double searchSecondsLeft = 0.0;  // of the zero search running, in mount seconds
};

}  // namespace tolvane::sim
