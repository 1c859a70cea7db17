/*
 * Simulates how a telescope mount moves as time passes and answers the commands sent to it.
 * Command methods check their input and the current state, then record a target, a goal or a flag
 * in state_; the motion itself happens in advanceTo(), which hands the elapsed time to moveFor().
 * There a running slew heads for goalPosition() and finishes in arrive(), while a mount without a
 * slew drifts, tracks or jogs and may be caught by watchMeridian(). Angles are held in hundredths
 * of an arcsecond. Callers bring the model up to date with advanceTo() before a command, because
 * the altitude and pier-side checks use the stored clock and position.
 */
#include "sim/mount_model.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace tolvane::sim {
namespace {

constexpr double MaxLatitudeUnits = QuarterCircleUnits;
constexpr double MaxLongitudeUnits = 180.0 * UnitsPerDegree;
constexpr double SiderealUnitsPerSecond = SiderealArcsecPerSecond * 100.0;
constexpr double KingArcsecPerSecond = 15.0369;
// 2000-01-01 12:00:00 UTC in Unix seconds.
constexpr long long J2000UnixSeconds = 946728000;

// Manual-move speeds 1..7 in multiples of the sidereal rate.
constexpr std::array<double, 7> JogMultiples = {1, 2, 8, 16, 64, 128, 256};

// Tracking rate by rate code, arcseconds per second.
double trackingArcsecPerSecond(int code, double customRatio) {
    // The order must match the rate codes: sidereal, lunar, solar, King.
    static constexpr std::array<double, 4> presets = {
        SiderealArcsecPerSecond, SiderealArcsecPerSecond - 0.5490149,
        SiderealArcsecPerSecond - 0.0410681, KingArcsecPerSecond};
    if (code >= 0 && code < static_cast<int>(presets.size()))
        return presets[static_cast<std::size_t>(code)];
    // Code 4 lands here, as setTrackingRateCode() admits nothing beyond it. A ratio of 0 gives no
    // tracking motion, so RA then drifts at the full sidereal rate.
    return customRatio * SiderealArcsecPerSecond;
}

bool isTrackingState(SystemState state) {
    return state == SystemState::Tracking || state == SystemState::TrackingWithPec ||
           state == SystemState::Guiding;
}

int toUnits(double degrees) { return static_cast<int>(std::trunc(degrees * UnitsPerDegree)); }

double systemClockMillisSinceJ2000() {
    const auto sinceUnix = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    // The subtraction is done in whole milliseconds, before the conversion to double.
    return static_cast<double>(sinceUnix.count() - J2000UnixSeconds * 1000);
}

double secondsOf(SimTime span) { return std::chrono::duration<double>(span).count(); }

// Moves by delta but no further than maxStep, so an axis stops at its goal instead of passing it:
// delta -3 with maxStep 5 moves -3, with maxStep 2 it moves -2. maxStep must not be negative, or
// std::clamp has no valid range.
double stepToward(double from, double delta, double maxStep) {
    return from + std::clamp(delta, -maxStep, maxStep);
}

}  // namespace

MountModel::MountModel(const MountConfig& config, SimTime now)
    : slewDegreesPerSecond_(config.slewDegreesPerSecond),
      timeScale_(config.timeScale),
      raHeldWhenStill_(config.raHeldWhenStill),
      zeroSearchSeconds_(config.zeroSearchSeconds),
      lastAdvance_(now) {
    state_.modelCode = config.modelCode;
    state_.mainboardFirmware = config.mainboardFirmware;
    state_.handsetFirmware = config.handsetFirmware;
    state_.latitudeUnits = toUnits(config.latitudeDegrees);
    state_.longitudeUnits = toUnits(config.longitudeDegrees);
    state_.gpsState = config.gpsState;
    state_.timeSource = config.timeSource;
    setUtcOffset(config.utcOffsetMinutes);
    state_.daylightSaving = config.daylightSaving;
    state_.millisSinceJ2000 = config.startMillisSinceJ2000.value_or(systemClockMillisSinceJ2000());
    state_.altitudeLimitDegrees = config.altitudeLimitDegrees;
    state_.meridianTreatment = config.meridianTreatment;
    state_.meridianDegrees = config.meridianDegrees;

    const bool southern = config.latitudeDegrees < 0;
    // Without a configured altitude the park position is the visible pole, which stands as high as
    // the latitude: at -33 degrees that is altitude 33, azimuth 180.
    state_.parkAltitudeUnits =
        toUnits(config.parkAltitudeDegrees.value_or(std::fabs(config.latitudeDegrees)));
    // The configured azimuth counts only together with a configured altitude; alone it is ignored.
    const double parkAzimuth =
        config.parkAltitudeDegrees ? config.parkAzimuthDegrees : (southern ? 180.0 : 0.0);
    state_.parkAzimuthUnits = static_cast<int>(wrapUnits(parkAzimuth * UnitsPerDegree));

    const SlewGoal start = config.startParked ? SlewGoal::Park : SlewGoal::Zero;
    // goalPosition() reads the goal from state_, so the goal is set just for this call and then
    // cleared, or the mount would start in the middle of a slew. Site, clock and park angles must
    // already be filled in, since the result depends on them.
    const SkyPosition where = [&] {
        state_.slewGoal = start;
        const SkyPosition position = goalPosition(state_.millisSinceJ2000);
        state_.slewGoal = SlewGoal::None;
        return position;
    }();
    state_.raUnits = where.raUnits;
    state_.decUnits = where.decUnits;
    // The targets start where the tube points, so a sync before a target has been sent shifts the
    // position by less than one unit.
    state_.targetRaUnits = static_cast<int>(where.raUnits);
    state_.targetDecUnits = static_cast<int>(where.decUnits);
    state_.systemState = config.startParked ? SystemState::Parked : SystemState::AtZero;
}

// ---- time ----

void MountModel::advanceTo(SimTime now) {
    if (now <= lastAdvance_) return;
    // The scale turns clock seconds into mount seconds: 2 s at a scale of 60 move the mount, and
    // its own clock, by 120 s.
    double seconds = secondsOf(now - lastAdvance_) * timeScale_;
    lastAdvance_ = now;
    // A slew that arrives part-way hands the rest of the span to standing still.
    for (int leg = 0; leg < 4 && seconds > 0; ++leg) seconds = moveFor(seconds);
}

double MountModel::moveFor(double seconds) {
    const double millisAtEnd = state_.millisSinceJ2000 + seconds * 1000.0;
    const double speed = slewUnitsPerSecond();
    // During a flip only the remaining axis travel and the clock change; RA and Dec stay put. At 4
    // degrees per second the 180 degrees take 45 s, so a call of 30 s leaves 60 degrees for later.
    if (state_.slewGoal == SlewGoal::MeridianFlip) {
        const double needed = state_.flipTravelLeftUnits / speed;
        if (needed <= seconds) {
            state_.millisSinceJ2000 += needed * 1000.0;
            arrive();
            return seconds - needed;
        }
        state_.flipTravelLeftUnits -= speed * seconds;
        state_.millisSinceJ2000 = millisAtEnd;
        return 0;
    }
    if (state_.slewGoal != SlewGoal::None) {
        const SkyPosition goal = goalPosition(millisAtEnd);
        // RA is a circle, so its difference must be reduced to the short way round; Dec has ends
        // and needs a plain difference.
        const double deltaRa = shortWayUnits(goal.raUnits - state_.raUnits);
        const double deltaDec = goal.decUnits - state_.decUnits;
        // Both axes run at the same speed, so the longer way sets the duration. With 40 degrees in
        // RA and 10 in Dec at 4 degrees per second, the slew takes 10 s and Dec is done after 2.5
        // s.
        const double travel = std::max(std::fabs(deltaRa), std::fabs(deltaDec)) / speed;
        const bool searching = state_.slewGoal == SlewGoal::ZeroSearch;
        // A search lasts at least its set time, even if the tube is already at the pole. With 20 s
        // left and 5 s of travel, a call of 8 s leaves 12 s, and the next calls only follow the
        // pole position until those have run out.
        const double needed = searching ? std::max(travel, state_.searchSecondsLeft) : travel;
        if (searching) state_.searchSecondsLeft -= std::min(seconds, needed);
        if (needed <= seconds) {
            // A goal fixed to the ground has moved on the sky: take it where it is on arrival.
            state_.millisSinceJ2000 += needed * 1000.0;
            const SkyPosition arrival = goalPosition(state_.millisSinceJ2000);
            state_.raUnits = wrapUnits(arrival.raUnits);
            state_.decUnits = arrival.decUnits;
            arrive();
            return seconds - needed;
        }
        state_.raUnits = wrapUnits(stepToward(state_.raUnits, deltaRa, speed * seconds));
        state_.decUnits = stepToward(state_.decUnits, deltaDec, speed * seconds);
        state_.millisSinceJ2000 = millisAtEnd;
        return 0;
    }
    // The index runs from 1, hence the subtraction; setJogSpeed() keeps it within the table. It is
    // read on each call, so a new speed also changes a jog already running.
    const double jogSpeed =
        JogMultiples[static_cast<std::size_t>(state_.jogSpeedIndex - 1)] * SiderealUnitsPerSecond;
    state_.raUnits =
        wrapUnits(state_.raUnits + (raDriftUnitsPerSecond() + state_.raJog * jogSpeed) * seconds);
    // Past a pole the Dec axis turns on: the tube comes down the other side, 12 h away.
    double decUnits = state_.decUnits + state_.decJog * jogSpeed * seconds;
    // Example: Dec 32,500,000 is 100,000 past the north pole and becomes 32,300,000, with RA
    // shifted by 64,800,000. The jog direction is reversed too, otherwise the next call would
    // drive the tube back over the pole. The clamp holds Dec in range when one long step
    // overshoots by more than a half turn.
    if (std::fabs(decUnits) > QuarterCircleUnits) {
        const double pole = decUnits > 0 ? QuarterCircleUnits : -QuarterCircleUnits;
        decUnits = std::clamp(2 * pole - decUnits, -QuarterCircleUnits, QuarterCircleUnits);
        state_.raUnits = wrapUnits(state_.raUnits + FullCircleUnits / 2);
        state_.pierSide = 1 - state_.pierSide;
        state_.decJog = -state_.decJog;
    }
    state_.decUnits = decUnits;
    state_.millisSinceJ2000 = millisAtEnd;
    // Checked once, at the end of the span, so a stop or flip begins there and not at the exact
    // moment of crossing the limit.
    watchMeridian();
    return 0;
}

double MountModel::slewUnitsPerSecond() const {
    // The lower bound keeps a zero or negative speed setting from dividing by zero or turning the
    // slew backwards in moveFor().
    const double speed = std::max(slewDegreesPerSecond_, 0.01) * UnitsPerDegree;
    return state_.slewGoal == SlewGoal::ZeroSearch ? speed / 2 : speed;
}

// RA moves when the mount does not follow the sky exactly: all of the sidereal
// rate when it stands still (unless it reports the RA it stopped at), the
// shortfall of its rate when it tracks.
double MountModel::raDriftUnitsPerSecond() const {
    if (!isTrackingState(state_.systemState))
        return raHeldWhenStill_ ? 0.0 : SiderealUnitsPerSecond;
    // For the lunar rate the shortfall is 0.5490149 arcseconds per second, or about 54.9 units,
    // which adds up to roughly 0.55 degrees of RA in an hour. A rate faster than sidereal makes
    // the result negative and RA falls.
    return (SiderealArcsecPerSecond -
            trackingArcsecPerSecond(state_.trackingRateCode, state_.customRateRatio)) *
           100.0;
}

// A tube looking east tracks toward the meridian; past the limit the mount stops or flips.
void MountModel::watchMeridian() {
    if (!isTrackingState(state_.systemState) || state_.pierSide != 1) return;
    double hourAngle = hourAngleDegreesOf(state_.raUnits, state_.millisSinceJ2000);
    // Brings the angle to -180..180 so that east of the meridian is negative: 355 becomes -5 and
    // is still under a limit of 5, while 5.1 is past it.
    if (hourAngle > 180.0) hourAngle -= 360.0;
    if (hourAngle <= state_.meridianDegrees) return;
    if (state_.meridianTreatment == 0) {
        // The flag must go off with the state, or stillState() would bring tracking back after the
        // next cancelled slew.
        state_.trackingEnabled = false;
        state_.systemState = SystemState::StoppedElsewhere;
        return;
    }
    state_.slewGoal = SlewGoal::MeridianFlip;
    state_.flipTravelLeftUnits = FullCircleUnits / 2;
    state_.systemState = SystemState::MeridianFlipping;
}

// ---- geometry ----

double MountModel::latitudeDegrees() const { return state_.latitudeUnits / UnitsPerDegree; }

double MountModel::localSiderealDegrees() const {
    return sim::localSiderealDegrees(state_.millisSinceJ2000,
                                     state_.longitudeUnits / UnitsPerDegree);
}

double MountModel::hourAngleDegreesOf(double raUnits, double millis) const {
    return wrapDegrees(sim::localSiderealDegrees(millis, state_.longitudeUnits / UnitsPerDegree) -
                       raUnits / UnitsPerDegree);
}

int MountModel::pierSideFor(double raUnits, double millis) const {
    // Hour angles from 0 up to 180 lie west of the meridian and give side 0; the rest lie east and
    // give side 1.
    return hourAngleDegreesOf(raUnits, millis) < 180.0 ? 0 : 1;
}

HorizonDirection MountModel::horizonOfSky(double raUnits, double decUnits) const {
    return horizonOf(
        {hourAngleDegreesOf(raUnits, state_.millisSinceJ2000), decUnits / UnitsPerDegree},
        latitudeDegrees());
}

HorizonDirection MountModel::pointingHorizon() const {
    return horizonOfSky(state_.raUnits, state_.decUnits);
}

// Turns a direction fixed to the ground into the RA and Dec it has at the given time. RA is
// sidereal time minus hour angle, so the same altitude and azimuth yield a growing RA as millis
// advances.
MountModel::SkyPosition MountModel::skyOfHorizon(double altitudeUnits, double azimuthUnits,
                                                 double millis) const {
    const EquatorialDirection equatorial = equatorialOf(
        {altitudeUnits / UnitsPerDegree, azimuthUnits / UnitsPerDegree}, latitudeDegrees());
    const double lst = sim::localSiderealDegrees(millis, state_.longitudeUnits / UnitsPerDegree);
    return {wrapUnits((lst - equatorial.hourAngleDegrees) * UnitsPerDegree),
            equatorial.declinationDegrees * UnitsPerDegree};
}

// Gives the end point of the current goal at the given time. A sky target ignores the time;
// horizon, park and zero goals shift with it, which is why moveFor() asks again for the moment of
// arrival. With no goal, or in a flip, the answer is the present position.
MountModel::SkyPosition MountModel::goalPosition(double millis) const {
    switch (state_.slewGoal) {
    case SlewGoal::SkyTarget:
        return {static_cast<double>(state_.targetRaUnits),
                static_cast<double>(state_.targetDecUnits)};
    case SlewGoal::HorizonTarget:
        return skyOfHorizon(state_.targetAltitudeUnits, state_.targetAzimuthUnits, millis);
    case SlewGoal::Park:
        return skyOfHorizon(state_.parkAltitudeUnits, state_.parkAzimuthUnits, millis);
    case SlewGoal::Zero:
    case SlewGoal::ZeroSearch: {
        // Counterweight down, the tube at the visible pole.
        const double lst =
            sim::localSiderealDegrees(millis, state_.longitudeUnits / UnitsPerDegree);
        const double pole = state_.latitudeUnits < 0 ? -QuarterCircleUnits : QuarterCircleUnits;
        // RA equal to sidereal time means hour angle 0. A latitude of exactly 0 counts as
        // northern.
        return {wrapUnits(lst * UnitsPerDegree), pole};
    }
    case SlewGoal::MeridianFlip:
    case SlewGoal::None:
        break;
    }
    return {state_.raUnits, state_.decUnits};
}

// ---- motion ----

SystemState MountModel::stillState() const {
    return state_.trackingEnabled ? SystemState::Tracking : SystemState::StoppedElsewhere;
}

bool MountModel::canMove() const { return state_.systemState != SystemState::Parked; }

// Starts a slew, replacing one already running and ending jogs. trackingEnabled is left alone, so
// a slew that is stopped early falls back to what the mount did before. Callers check beforehand
// whether the move is allowed.
void MountModel::beginSlew(SlewGoal goal) {
    state_.slewGoal = goal;
    state_.raJog = 0;
    state_.decJog = 0;
    state_.systemState = SystemState::Slewing;
    const bool toZero = goal == SlewGoal::Zero || goal == SlewGoal::ZeroSearch;
    // Zero sits right at hour angle 0, the border between the two sides, so its side is fixed
    // instead of computed. For the others the goal must already be stored, because goalPosition()
    // reads it.
    state_.pierSide = toZero ? 0
                             : pierSideFor(goalPosition(state_.millisSinceJ2000).raUnits,
                                           state_.millisSinceJ2000);
}

// Ends the slew and picks the resting state by goal. A sky target turns tracking on even if it was
// off, park and zero turn it off, and a horizon target keeps the earlier choice.
void MountModel::arrive() {
    const SlewGoal goal = state_.slewGoal;
    state_.slewGoal = SlewGoal::None;
    switch (goal) {
    case SlewGoal::SkyTarget:
        state_.trackingEnabled = true;
        state_.systemState = SystemState::Tracking;
        return;
    case SlewGoal::MeridianFlip:
        state_.pierSide = 0;
        state_.systemState = SystemState::Tracking;
        return;
    case SlewGoal::Park:
        state_.trackingEnabled = false;
        state_.systemState = SystemState::Parked;
        return;
    case SlewGoal::ZeroSearch:
        ++state_.zeroSearchesDone;
        [[fallthrough]];
    case SlewGoal::Zero:
        state_.trackingEnabled = false;
        state_.systemState = SystemState::AtZero;
        return;
    case SlewGoal::HorizonTarget:
    case SlewGoal::None:
        state_.systemState = stillState();
        return;
    }
}

bool MountModel::setTargetRa(long long units) {
    // A full circle is accepted and stored as 0. Refused values leave the old target in place.
    if (units < 0 || units > static_cast<long long>(FullCircleUnits)) return false;
    state_.targetRaUnits = static_cast<int>(wrapUnits(static_cast<double>(units)));
    return true;
}

bool MountModel::setTargetDec(long long units) {
    if (std::llabs(units) > static_cast<long long>(QuarterCircleUnits)) return false;
    state_.targetDecUnits = static_cast<int>(units);
    return true;
}

bool MountModel::slewToTarget() {
    if (!canMove()) return false;
    // The altitude is judged for the moment of the command, with the current clock and site.
    const HorizonDirection where = horizonOfSky(state_.targetRaUnits, state_.targetDecUnits);
    if (where.altitudeDegrees < state_.altitudeLimitDegrees) return false;
    beginSlew(SlewGoal::SkyTarget);
    return true;
}

bool MountModel::syncToTarget() {
    if (!canMove() || state_.slewGoal != SlewGoal::None) return false;
    state_.raUnits = state_.targetRaUnits;
    state_.decUnits = state_.targetDecUnits;
    // The new RA changes the hour angle, and watchMeridian() relies on a matching side.
    state_.pierSide = pierSideFor(state_.raUnits, state_.millisSinceJ2000);
    // Tracking is off whenever the mount is at zero, so this becomes StoppedElsewhere.
    if (state_.systemState == SystemState::AtZero) state_.systemState = stillState();
    return true;
}

void MountModel::stopAllMotion() {
    state_.raJog = 0;
    state_.decJog = 0;
    // Without a slew the state must stay as it is, or a parked mount would turn into a stopped
    // one.
    if (state_.slewGoal == SlewGoal::None) return;
    state_.slewGoal = SlewGoal::None;
    state_.systemState = stillState();
}

bool MountModel::setTargetAltitude(long long units) {
    if (std::llabs(units) > static_cast<long long>(QuarterCircleUnits)) return false;
    state_.targetAltitudeUnits = static_cast<int>(units);
    return true;
}

bool MountModel::setTargetAzimuth(long long units) {
    if (units < 0 || units > static_cast<long long>(FullCircleUnits)) return false;
    state_.targetAzimuthUnits = static_cast<int>(wrapUnits(static_cast<double>(units)));
    return true;
}

bool MountModel::slewToHorizonTarget() {
    if (!canMove()) return false;
    // The limit is in whole degrees and the target in units, so the limit is scaled up first. This
    // target is fixed to the ground and needs no sky conversion.
    if (state_.targetAltitudeUnits < state_.altitudeLimitDegrees * UnitsPerDegree) return false;
    beginSlew(SlewGoal::HorizonTarget);
    return true;
}

bool MountModel::gotoZero() {
    beginSlew(SlewGoal::Zero);
    return true;
}

bool MountModel::searchMechanicalZero() {
    beginSlew(SlewGoal::ZeroSearch);
    // Each request loads the full search time again, so repeating it restarts the wait.
    state_.searchSecondsLeft = zeroSearchSeconds_;
    return true;
}

// ---- tracking and park ----

bool MountModel::setTrackingRateCode(int code) {
    if (code < 0 || code > 4) return false;
    state_.trackingRateCode = code;
    return true;
}

bool MountModel::setCustomRateRatio(double ratio) {
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    if (!(ratio >= 0.0 && ratio < 10.0)) return false;
    state_.customRateRatio = ratio;
    return true;
}

// During a slew only the flag changes, and the state follows when the slew ends or is stopped.
// Switching on is refused while parked; switching off is accepted then and leaves the mount
// parked.
bool MountModel::setTracking(bool on) {
    if (on && !canMove()) return false;
    state_.trackingEnabled = on;
    const SystemState now = state_.systemState;
    if (on && (now == SystemState::StoppedElsewhere || now == SystemState::AtZero))
        state_.systemState = SystemState::Tracking;
    if (!on && isTrackingState(now)) state_.systemState = SystemState::StoppedElsewhere;
    return true;
}

bool MountModel::park() {
    if (state_.systemState != SystemState::Parked) beginSlew(SlewGoal::Park);
    return true;
}

bool MountModel::unpark() {
    // Also cancels a park slew still under way, leaving the tube where it has got to. Tracking
    // comes on whatever it was before parking; in other states the call changes nothing.
    if (state_.systemState == SystemState::Parked || state_.slewGoal == SlewGoal::Park) {
        state_.slewGoal = SlewGoal::None;
        state_.trackingEnabled = true;
        state_.systemState = SystemState::Tracking;
    }
    return true;
}

// ---- manual moves ----

bool MountModel::setJogSpeed(int index) {
    if (index < 1 || index > static_cast<int>(JogMultiples.size())) return false;
    state_.jogSpeedIndex = index;
    return true;
}

// Sets only a direction; moveFor() does the moving until a stop call or a new slew clears it. The
// axes are independent, so North and East can run together. A parked or slewing mount ignores the
// request.
void MountModel::startJog(JogDirection direction) {
    if (!canMove() || state_.slewGoal != SlewGoal::None) return;
    if (state_.systemState == SystemState::AtZero) state_.systemState = stillState();
    switch (direction) {
    case JogDirection::North:
        state_.decJog = 1;
        break;
    case JogDirection::South:
        state_.decJog = -1;
        break;
    case JogDirection::East:
        state_.raJog = 1;
        break;
    case JogDirection::West:
        state_.raJog = -1;
        break;
    }
}

// ---- site, time, setup ----

bool MountModel::setLatitude(long long units) {
    if (std::llabs(units) > static_cast<long long>(MaxLatitudeUnits)) return false;
    // Park angles and the current RA and Dec stay as they were; only later conversions use the new
    // latitude.
    state_.latitudeUnits = static_cast<int>(units);
    return true;
}

bool MountModel::setLongitude(long long units) {
    if (std::llabs(units) > static_cast<long long>(MaxLongitudeUnits)) return false;
    state_.longitudeUnits = static_cast<int>(units);
    return true;
}

bool MountModel::setClock(long long millisSinceJ2000) {
    if (millisSinceJ2000 < 0) return false;
    // RA is kept while the clock jumps, so the hour angle jumps too, and a tracking mount may find
    // itself past the meridian limit on the next advance.
    state_.millisSinceJ2000 = static_cast<double>(millisSinceJ2000);
    state_.timeSource = 1;  // set over the serial line
    return true;
}

bool MountModel::setUtcOffset(int minutes) {
    if (minutes < -720 || minutes > 840) return false;
    char text[8];
    // The width of 4 includes the sign: 480 gives "+480", -60 gives "-060" and 0 gives "+000".
    std::snprintf(text, sizeof text, "%+04d", minutes);
    state_.utcOffset = text;
    return true;
}

bool MountModel::setParkAzimuth(long long units) {
    if (units < 0 || units > static_cast<long long>(FullCircleUnits)) return false;
    // goalPosition() reads the park angles anew on each step, so a park slew under way turns to
    // the new position, while a mount already parked does not move.
    state_.parkAzimuthUnits = static_cast<int>(wrapUnits(static_cast<double>(units)));
    return true;
}

bool MountModel::setParkAltitude(long long units) {
    // Unlike a horizon target, a park position may not lie below the horizon.
    if (units < 0 || units > static_cast<long long>(QuarterCircleUnits)) return false;
    state_.parkAltitudeUnits = static_cast<int>(units);
    return true;
}

bool MountModel::setAltitudeLimit(int degrees) {
    if (degrees < -89 || degrees > 89) return false;
    // Applies to slews requested from now on; one already running is not checked again.
    state_.altitudeLimitDegrees = degrees;
    return true;
}

bool MountModel::setMeridianTreatment(int treatment, int degrees) {
    // Both values are checked before either is stored, so a refusal never leaves a new treatment
    // with an old limit.
    if (treatment < 0 || treatment > 1 || degrees < 0 || degrees > 89) return false;
    state_.meridianTreatment = treatment;
    state_.meridianDegrees = degrees;
    return true;
}

}  // namespace tolvane::sim
