#include "tools/tolvane/standstill_check.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "host/text_sink.h"
#include "tolvane/x2/extension_capabilities.h"
#include "tolvane/x2/motion_values.h"

namespace tolvane::cli {
namespace {

using Clock = std::chrono::steady_clock;

// A mount ramps down after a stop: it is read once it had time to, and the two
// positions apart long enough to see the slowest move; all within a second.
constexpr std::chrono::milliseconds SettleTime{400};
constexpr std::chrono::milliseconds SampleSpan{500};
// Half the slowest move (1x, the sidereal rate): an axis turning, not a rounding
// or the difference between two tracking rates.
constexpr double MovingArcsecondsPerSecond = SiderealRate / 2.0;
constexpr double ArcsecondsPerHourOfRa = 15.0 * 3600.0;
constexpr double ArcsecondsPerDegree = 3600.0;
constexpr double HoursPerDay = 24.0;

constexpr const char* AfterTheStop = " after the stop";

struct Sample {
    double ra = 0.0;
    double dec = 0.0;
    Clock::time_point at;
};

std::string readPosition(MountSession& session, Sample& sample) {
    session.watchLine();
    const int read = session.driver().reportRaDec(sample.ra, sample.dec);
    sample.at = Clock::now();
    if (read != result::Ok)
        return session.failure(read);
    return "";
}

// RA hours from first to second, the short way round.
double raHoursBetween(double first, double second) {
    double hours = std::fmod(second - first, HoursPerDay);
    if (hours >= HoursPerDay / 2.0) hours -= HoursPerDay;
    if (hours < -HoursPerDay / 2.0) hours += HoursPerDay;
    return hours;
}

}  // namespace

std::string readWhetherMoving(MountSession& session, bool& moving) {
    moving = false;
    std::this_thread::sleep_until(Clock::now() + SettleTime);
    const std::string statusQuery = std::string("status query") + AfterTheStop;
    // A fresh status first: the slew and tracking answers below come from it.
    SlewReadiness readiness;
    host::TextSink verdict;
    session.watchLine();
    const int read = session.mount().features().reportSlewReadiness(readiness, verdict);
    if (read != result::Ok) return session.failure(read);
    bool done = true;
    session.watchLine();
    const int queried = session.mount().slew().querySlewDone(done);
    if (queried != result::Ok) return session.failure(queried);
    if (!done) {
        moving = true;
        return "";
    }
    // Short of sidereal: a mount that does not track drifts in RA at the full rate.
    double raShortfall = SiderealRate;
    bool on = false;
    double decRate = 0.0;
    session.watchLine();
    const int tracked = session.mount().tracking().reportTrackingRates(on, raShortfall, decRate);
    if (tracked != result::Ok)
        return session.failure(tracked);
    Sample first;
    std::string problem = readPosition(session, first);
    if (!problem.empty()) return problem;
    std::this_thread::sleep_until(first.at + SampleSpan);
    Sample second;
    problem = readPosition(session, second);
    if (!problem.empty()) return problem;

    const double seconds = std::chrono::duration<double>(second.at - first.at).count();
    const double raTurned =
        raHoursBetween(first.ra, second.ra) * ArcsecondsPerHourOfRa - raShortfall * seconds;
    const double decTurned = (second.dec - first.dec) * ArcsecondsPerDegree;
    const double fastest = std::max(std::fabs(raTurned), std::fabs(decTurned)) / seconds;
    moving = fastest > MovingArcsecondsPerSecond;
    return "";
}

}  // namespace tolvane::cli
