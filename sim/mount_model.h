#pragma once
// The simulated mount: its state and how it moves with time. Each command
// operation answers with the mount's verdict (true: it answers "1").
// Not thread-safe by itself; MountSimulator serialises access.
#include "sim/mount_config.h"
#include "sim/mount_state.h"
#include "sim/sim_clock.h"
#include "sim/sky_geometry.h"

#include <string_view>

namespace tolvane::sim {

class MountModel {
public:
    MountModel(const MountConfig& config, SimTime now);

    // Moves the mount (slew, tracking, jog, clock) up to now; earlier times are ignored.
    void advanceTo(SimTime now);
    const MountState& state() const { return state_; }

    // Where the tube points now, and where a sky position stands at this moment.
    HorizonDirection pointingHorizon() const;
    HorizonDirection horizonOfSky(double raUnits, double decUnits) const;
    double localSiderealDegrees() const;

    // Slew, sync, stop.
    bool setTargetRa(long long units);
    bool setTargetDec(long long units);
    bool slewToTarget();
    bool syncToTarget();
    void stopAllMotion();
    bool setTargetAltitude(long long units);
    bool setTargetAzimuth(long long units);
    bool slewToHorizonTarget();
    bool gotoZero();
    bool searchMechanicalZero();

    // Tracking and park.
    bool setTrackingRateCode(int code);
    bool setCustomRateRatio(double ratio);
    bool setTracking(bool on);
    bool park();
    bool unpark();

    // Manual moves.
    bool setJogSpeed(int index);
    void startJog(JogDirection direction);
    void stopDecJog() { state_.decJog = 0; }
    void stopRaJog() { state_.raJog = 0; }

    // Site, time and setup.
    bool setLatitude(long long units);
    bool setLongitude(long long units);
    bool setClock(long long millisSinceJ2000);
    bool setUtcOffset(int minutes);
    bool setDaylightSaving(bool on) {
        state_.daylightSaving = on;
        return true;
    }
    bool setParkAzimuth(long long units);
    bool setParkAltitude(long long units);
    bool setAltitudeLimit(int degrees);
    bool setMeridianTreatment(int treatment, int degrees);

    // Out-of-band changes a test may make (a GPS fix arriving, a different site).
    void setGpsState(int gpsState) {
        if (gpsState >= 0 && gpsState <= 2) state_.gpsState = gpsState;
    }
    void setSlewDegreesPerSecond(double speed) { slewDegreesPerSecond_ = speed; }

private:
    struct SkyPosition {
        double raUnits;
        double decUnits;
    };

    double latitudeDegrees() const;
    SkyPosition skyOfHorizon(double altitudeUnits, double azimuthUnits, double millis) const;
    SkyPosition goalPosition(double millis) const;
    double hourAngleDegreesOf(double raUnits, double millis) const;
    int pierSideFor(double raUnits, double millis) const;
    bool canMove() const;
    void beginSlew(SlewGoal goal);
    void arrive();
    double slewUnitsPerSecond() const;
    double raDriftUnitsPerSecond() const;
    // Moves for `seconds`; returns the seconds not used because a slew arrived.
    double moveFor(double seconds);
    void watchMeridian();
    SystemState stillState() const;

    MountState state_;
    double slewDegreesPerSecond_;
    double timeScale_;
    bool raHeldWhenStill_;
    double zeroSearchSeconds_;
    SimTime lastAdvance_;
};

}  // namespace tolvane::sim
