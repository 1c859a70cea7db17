// Ten simulated minutes of a host polling the driver: link, a slew, tracking, then
// a park, with querySlewDone at 5 Hz during the slew, reportTrackingRates at 2 Hz
// and queryParked at 1 Hz. The session runs twice: with reportRaDec at 10 Hz, its
// cache's own rate, and at 50 Hz, where only the cache keeps the mount at 10 a
// second. The driver and the in-process simulator share one manual clock; the
// simulator paces its replies at 115200 baud, so the clock also moves by the wire
// time of every reply.
//
// Counts the exchanges and bytes each poll causes, checks the shortest interval
// between two exchanges caused by the same poll against its ceiling, and compares
// the traffic with a driver that makes one exchange per poll. A plain, deterministic
// program: it exits 1 when a ceiling is broken or the scripted session went wrong.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bench/report_path_option.h"
#include "bench/sim_clock_counter.h"
#include "bench/wire_counting_port.h"
#include "host/std_io_mutex.h"
#include "plugin/x2_mount.h"
#include "sim/in_process_serial.h"
#include "sim/mount_simulator.h"
#include "sim/sim_clock.h"

namespace tolvane::bench {
namespace {

constexpr double SessionSeconds = 600.0;
constexpr double TickSeconds = 0.02;
constexpr double ParkAtSeconds = 480.0;
constexpr long Gotos = 1;
// A watch compares an elapsed time narrowed to float; allow for that rounding.
constexpr double IntervalTolerance = 1e-6;

enum class Phase { Slewing, Tracking, Parking, Parked };

struct PollKind {
    const char* name;
    int everyTicks;           // 0: at the session's position poll rate
    double ceilingPerSecond;  // what the driver may put on the line for this poll
    int extraPerGoto;         // reads allowed on top of the ceiling, per goto
    const char* query;        // what a driver without a cache would send per poll
    int replyLength;
};

enum PollIndex { RaDec, SlewDone, TrackingRates, Parked, PollCount };

constexpr PollKind PollKinds[PollCount] = {
    {"reportRaDec", 0, 10.0, 0, ":GEP#", 21},
    // The goto's end, seen in the position, earns one status read ahead of the window.
    {"querySlewDone", 10, 0.5, 1, ":GLS#", 24},
    {"reportTrackingRates", 25, 1.0, 0, ":GLS#", 24},
    {"queryParked", 50, 0.5, 0, ":GLS#", 24},
};

// The rates at which the host polls the position, one session each.
constexpr int PositionPollHz[] = {10, 50};

struct PollTally {
    long calls = 0;
    long failures = 0;
    long exchanges = 0;
    long bytes = 0;
    long mostInOneCall = 0;
    std::vector<double> refreshTimes;  // call start times of the calls that reached the mount

    std::vector<double> intervals() const {
        std::vector<double> gaps;
        for (std::size_t i = 1; i < refreshTimes.size(); ++i)
            gaps.push_back(refreshTimes[i] - refreshTimes[i - 1]);
        std::sort(gaps.begin(), gaps.end());
        return gaps;
    }
    // The shortest interval once the `excused` shortest are set aside.
    double shortestInterval(std::size_t excused) const {
        const std::vector<double> gaps = intervals();
        return gaps.size() > excused ? gaps[excused] : std::numeric_limits<double>::infinity();
    }
    // Intervals shorter than least.
    long shorterThan(double least) const {
        long count = 0;
        for (const double gap : intervals())
            if (gap + IntervalTolerance < least) ++count;
        return count;
    }
};

long bytesOf(const WireExchange& exchange) {
    return static_cast<long>(exchange.command.size()) + exchange.bytesRead;
}

struct Traffic {
    long exchanges = 0;
    long bytes = 0;
    void add(const WireExchange& exchange) {
        ++exchanges;
        bytes += bytesOf(exchange);
    }
};
using TrafficByName = std::map<std::string, Traffic>;

nlohmann::json asJson(const TrafficByName& traffic) {
    nlohmann::json table = nlohmann::json::object();
    for (const auto& [name, tally] : traffic)
        table[name] = {{"exchanges", tally.exchanges}, {"bytes", tally.bytes}};
    return table;
}

class PollingSession {
public:
    explicit PollingSession(int positionPollHz)
        : positionPollHz_(positionPollHz),
          positionEveryTicks_(static_cast<int>(std::lround(1.0 / (positionPollHz * TickSeconds)))) {
        sim::SimOptions options;
        options.paceOutput = true;
        options.mount.startMillisSinceJ2000 = 851'000'000'000.0;  // a fixed night, late 2026
        options.mount.slewDegreesPerSecond = 0.5;                 // a slew of about a minute
        clock_ = std::make_shared<sim::ManualSimClock>();
        simulator_ = std::make_shared<sim::MountSimulator>(options, clock_);
        counter_ = std::make_unique<SimClockCounter>(*clock_);
        wire_ = new WireCountingPort(std::make_unique<sim::InProcessSerial>(simulator_));
        mount_ = std::make_unique<X2Mount>(0, wire_, nullptr, nullptr, nullptr, nullptr,
                                           new host::StdIoMutex, nullptr, *counter_);
    }

    // Runs the session; false with a reason when the scripted session did not happen.
    bool run(std::string& failure) {
        if (call("openLink", [&] { return mount_->openLink(); }) != 0) {
            failure = "openLink failed";
            return false;
        }
        double ra = 6.0, dec = 60.0;  // circumpolar from the simulator's site
        if (call("startSlewTo", [&] { return mount_->startSlewTo(ra, dec); }) != 0) {
            failure = "startSlewTo failed";
            return false;
        }
        const long ticks = static_cast<long>(SessionSeconds / TickSeconds);
        for (long tick = 0; tick < ticks; ++tick) {
            catchUpTo(static_cast<double>(tick) * TickSeconds);
            pollsOfTick(tick);
        }
        catchUpTo(SessionSeconds);
        long failures = 0;
        for (const PollTally& tally : tallies_) failures += tally.failures;
        if (failures > 0) failure = std::to_string(failures) + " polls failed";
        else if (slewEndSeconds_ < 0) failure = "the slew never completed";
        else if (parkStartSeconds_ < 0) failure = "the park never started";
        else if (parkedSeconds_ < 0) failure = "the mount never reported parked";
        return failure.empty();
    }

    nlohmann::json report() const {
        nlohmann::json polls = nlohmann::json::array();
        long pollExchanges = 0, pollBytes = 0, naiveExchanges = 0, naiveBytes = 0;
        bool ceilingsKept = true;
        for (int index = 0; index < PollCount; ++index) {
            const PollKind& kind = PollKinds[index];
            const PollTally& tally = tallies_[index];
            const long extraAllowed = kind.extraPerGoto * Gotos;
            const long extras = tally.shorterThan(1.0 / kind.ceilingPerSecond);
            const double shortest =
                tally.shortestInterval(static_cast<std::size_t>(std::min(extras, extraAllowed)));
            // One exchange per refresh, and refreshes no closer together than the ceiling
            // allows, but for the extra reads each goto may make.
            const bool kept = tally.mostInOneCall <= 1 && extras <= extraAllowed;
            ceilingsKept = ceilingsKept && kept;
            const long naivePerPoll = static_cast<long>(std::strlen(kind.query)) + kind.replyLength;
            pollExchanges += tally.exchanges;
            pollBytes += tally.bytes;
            naiveExchanges += tally.calls;
            naiveBytes += tally.calls * naivePerPoll;
            polls.push_back({{"poll", kind.name},
                             {"calls", tally.calls},
                             {"failures", tally.failures},
                             {"exchanges", tally.exchanges},
                             {"bytes", tally.bytes},
                             {"most_in_one_call", tally.mostInOneCall},
                             {"naive_bytes", tally.calls * naivePerPoll},
                             {"shortest_interval_s", std::isinf(shortest) ? -1.0 : shortest},
                             {"extra_reads", extras},
                             {"extra_reads_allowed", extraAllowed},
                             {"ceiling_per_s", kind.ceilingPerSecond},
                             {"ceiling_kept", kept}});
        }
        TrafficByName others, byCommand;
        for (const WireExchange& exchange : wire_->exchanges()) {
            if (!isPoll(exchange.cause)) others[exchange.cause].add(exchange);
            byCommand[exchange.command].add(exchange);
        }
        return {{"position_poll_hz", positionPollHz_}, {"session_s", SessionSeconds},
                {"slew_end_s", slewEndSeconds_},       {"park_start_s", parkStartSeconds_},
                {"parked_s", parkedSeconds_},          {"polls", polls},
                {"other_causes", asJson(others)},      {"by_command", asJson(byCommand)},
                {"poll_exchanges", pollExchanges},     {"poll_bytes", pollBytes},
                {"naive_exchanges", naiveExchanges},   {"naive_bytes", naiveBytes},
                {"ceilings_kept", ceilingsKept}};
    }

private:
    static bool isPoll(const std::string& cause) {
        for (const PollKind& kind : PollKinds)
            if (cause == kind.name) return true;
        return false;
    }

    double nowSeconds() const { return static_cast<double>(clock_->now().count()) * 1e-9; }

    // The next tick's time, unless the exchanges so far have already passed it.
    void catchUpTo(double seconds) {
        const sim::SimTime target(static_cast<sim::SimTime::rep>(seconds * 1e9));
        clock_->waitUntil(target);
    }

    template <typename Call>
    int call(const char* cause, Call&& hostCall) {
        wire_->setCause(cause);
        return hostCall();
    }

    template <typename Call>
    void poll(PollIndex index, Call&& hostCall) {
        PollTally& tally = tallies_[index];
        const double started = nowSeconds();
        const std::size_t before = wire_->exchanges().size();
        ++tally.calls;
        if (!call(PollKinds[index].name, hostCall)) ++tally.failures;
        const auto& exchanges = wire_->exchanges();
        if (exchanges.size() == before) return;
        tally.refreshTimes.push_back(started);
        tally.mostInOneCall =
            std::max(tally.mostInOneCall, static_cast<long>(exchanges.size() - before));
        for (std::size_t i = before; i < exchanges.size(); ++i) {
            ++tally.exchanges;
            tally.bytes += bytesOf(exchanges[i]);
        }
    }

    bool due(PollIndex index, long tick) const {
        const int every =
            PollKinds[index].everyTicks == 0 ? positionEveryTicks_ : PollKinds[index].everyTicks;
        return tick % every == 0;
    }

    void pollsOfTick(long tick) {
        if (due(RaDec, tick)) {
            double ra = 0.0, dec = 0.0;
            poll(RaDec, [&] { return mount_->reportRaDec(ra, dec) == 0; });
        }
        if (phase_ == Phase::Slewing && due(SlewDone, tick)) {
            bool complete = false;
            poll(SlewDone, [&] { return mount_->querySlewDone(complete) == 0; });
            if (complete) {
                call("finishSlew", [&] { return mount_->finishSlew(); });
                slewEndSeconds_ = nowSeconds();
                phase_ = Phase::Tracking;
            }
        }
        if (due(TrackingRates, tick)) {
            bool on = false;
            double raRate = 0.0, decRate = 0.0;
            poll(TrackingRates,
                 [&] { return mount_->reportTrackingRates(on, raRate, decRate) == 0; });
        }
        if (due(Parked, tick)) {
            bool parked = false;
            poll(Parked, [&] {
                parked = mount_->queryParked();
                return true;
            });
            if (parked && phase_ == Phase::Parking) {
                parkedSeconds_ = nowSeconds();
                phase_ = Phase::Parked;
            }
        }
        if (phase_ == Phase::Tracking && nowSeconds() >= ParkAtSeconds) {
            if (call("beginPark", [&] { return mount_->beginPark(); }) == 0) {
                parkStartSeconds_ = nowSeconds();
                phase_ = Phase::Parking;
            }
        }
    }

    int positionPollHz_;
    int positionEveryTicks_;
    std::shared_ptr<sim::ManualSimClock> clock_;
    std::shared_ptr<sim::MountSimulator> simulator_;
    std::unique_ptr<SimClockCounter> counter_;
    WireCountingPort* wire_ = nullptr;  // owned by the driver
    std::unique_ptr<X2Mount> mount_;
    PollTally tallies_[PollCount];
    Phase phase_ = Phase::Slewing;
    double slewEndSeconds_ = -1.0;
    double parkStartSeconds_ = -1.0;
    double parkedSeconds_ = -1.0;
};

void printReport(const nlohmann::json& report) {
    std::printf("reportRaDec polled at %d Hz\n", report["position_poll_hz"].get<int>());
    std::printf("%-20s %7s %9s %9s %12s %10s %s\n", "poll", "calls", "exchanges", "bytes",
                "naive bytes", "shortest s", "ceiling");
    for (const auto& poll : report["polls"]) {
        std::printf("%-20s %7ld %9ld %9ld %12ld %10.3f %.1f/s %s\n",
                    poll["poll"].get<std::string>().c_str(), poll["calls"].get<long>(),
                    poll["exchanges"].get<long>(), poll["bytes"].get<long>(),
                    poll["naive_bytes"].get<long>(), poll["shortest_interval_s"].get<double>(),
                    poll["ceiling_per_s"].get<double>(),
                    poll["ceiling_kept"].get<bool>() ? "kept" : "BROKEN");
    }
    std::printf("slew ended at %.1f s, park began at %.1f s, parked at %.1f s\n",
                report["slew_end_s"].get<double>(), report["park_start_s"].get<double>(),
                report["parked_s"].get<double>());
    std::printf(
        "poll traffic: %ld exchanges, %ld bytes; one exchange per poll: %ld exchanges, %ld bytes\n",
        report["poll_exchanges"].get<long>(), report["poll_bytes"].get<long>(),
        report["naive_exchanges"].get<long>(), report["naive_bytes"].get<long>());
}

}  // namespace
}  // namespace tolvane::bench

int main(int argc, char** argv) {
    const char* jsonPath = nullptr;
    if (!tolvane::bench::readReportPath(argc, argv, jsonPath)) return 2;
    nlohmann::json sessions = nlohmann::json::array();
    bool allKept = true;
    for (const int positionPollHz : tolvane::bench::PositionPollHz) {
        tolvane::bench::PollingSession session(positionPollHz);
        std::string failure;
        const bool ran = session.run(failure);
        nlohmann::json report = session.report();
        report["session_ok"] = ran;
        report["failure"] = failure;
        tolvane::bench::printReport(report);
        if (!ran)
            std::fprintf(stderr, "polling load at %d Hz: %s\n", positionPollHz, failure.c_str());
        if (!report["ceilings_kept"].get<bool>())
            std::fprintf(stderr, "polling load at %d Hz: a ceiling was broken\n", positionPollHz);
        allKept = allKept && ran && report["ceilings_kept"].get<bool>();
        sessions.push_back(std::move(report));
    }
    if (jsonPath != nullptr)
        std::ofstream(jsonPath) << nlohmann::json{{"sessions", sessions}}.dump(2) << '\n';
    return allKept ? 0 : 1;
}
