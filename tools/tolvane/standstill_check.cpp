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

// A poll, and when it read.
struct Sample {
    host::MountSnapshot read;
    Clock::time_point at;
};

std::string takeSample(MountSession& session, Sample& sample) {
    session.watchLine();
    const int polled = session.host().poll(sample.read);
    sample.at = Clock::now();
    return polled == result::Ok ? "" : session.failure(polled);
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
    // A fresh status first: the poll's slew and tracking answers come from it.
    SlewReadiness readiness;
    host::TextSink verdict;
    session.watchLine();
    const int read = session.mount().features().reportSlewReadiness(readiness, verdict);
    if (read != result::Ok) return session.failure(read);
    Sample first;
    std::string problem = takeSample(session, first);
    if (!problem.empty()) return problem;
    if (reported_state::isSlewing(first.read.systemState)) {
        moving = true;
        return "";
    }
    std::this_thread::sleep_until(first.at + SampleSpan);
    Sample second;
    problem = takeSample(session, second);
    if (!problem.empty()) return problem;

    // The tracking rate is reported short of sidereal: a mount that does not track
    // drifts in RA at the full rate.
    const double seconds = std::chrono::duration<double>(second.at - first.at).count();
    const double raTurned =
        raHoursBetween(first.read.rightAscension, second.read.rightAscension) *
            ArcsecondsPerHourOfRa -
        first.read.raRate * seconds;
    const double decTurned =
        (second.read.declination - first.read.declination) * ArcsecondsPerDegree;
    const double fastest = std::max(std::fabs(raTurned), std::fabs(decTurned)) / seconds;
    moving = fastest > MovingArcsecondsPerSecond;
    return "";
}

}  // namespace tolvane::cli
