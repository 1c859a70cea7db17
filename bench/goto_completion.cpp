// How late the host learns that a goto ended. The driver answers querySlewDone from
// its cache and asks the mount once per 2 s window, and once more when the host's
// own position polls show the mount standing still at the target. A run of gotos
// of different lengths, each polled as a host does (reportRaDec at 10 Hz,
// querySlewDone at 5 Hz) until the driver says complete, against the in-process
// simulator on one manual clock; the simulator's state, read every millisecond
// beside the line, tells when the mount arrived. A plain, deterministic program: it
// exits 1 when a goto did not complete or the driver said complete too early.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench/report_path_option.h"
#include "bench/sim_clock_counter.h"
#include "host/std_io_mutex.h"
#include "plugin/x2_mount.h"
#include "sim/in_process_serial.h"
#include "sim/mount_simulator.h"
#include "sim/sim_clock.h"

namespace tolvane::bench {
namespace {

constexpr double HostPollSeconds = 0.2;      // querySlewDone at 5 Hz
constexpr double PositionPollSeconds = 0.1;  // reportRaDec at 10 Hz
constexpr double SlewWindowSeconds = 2.0;
constexpr double GiveUpSeconds = 60.0;
constexpr int GotoCount = 25;
constexpr double TargetRaHours = 6.0;
constexpr double BaseDecDegrees =
    50.0;  // circumpolar from the simulator's site, as all targets are
constexpr double SlewDegreesPerSecond = 8.0;
constexpr sim::SimTime StateStep = std::chrono::milliseconds(1);
constexpr int PollsPerSlewPoll = 2;

// Targets between 50 and 89 degrees from a fixed pseudo-random sequence (the
// standard defines minstd_rand exactly), so that slews of many lengths end at every
// phase of the 2 s window.
std::vector<double> targetDecs() {
    std::minstd_rand draw(17);
    std::vector<double> decs;
    for (int index = 0; index < GotoCount; ++index)
        decs.push_back(BaseDecDegrees + 39.0 * static_cast<double>(draw() - draw.min()) /
                                            static_cast<double>(draw.max() - draw.min()));
    return decs;
}

class GotoRun {
public:
    GotoRun() {
        sim::SimOptions options;
        options.paceOutput = true;
        options.mount.startMillisSinceJ2000 = 851'000'000'000.0;  // a fixed night, late 2026
        options.mount.slewDegreesPerSecond = SlewDegreesPerSecond;
        clock_ = std::make_shared<sim::ManualSimClock>();
        simulator_ = std::make_shared<sim::MountSimulator>(options, clock_);
        counter_ = std::make_unique<SimClockCounter>(*clock_);
        mount_ =
            std::make_unique<X2Mount>(0, new sim::InProcessSerial(simulator_), nullptr, nullptr,
                                      nullptr, nullptr, new host::StdIoMutex, nullptr, *counter_);
    }

    // Runs every goto; false with a reason when one did not happen.
    bool run(std::string& failure) {
        if (mount_->openLink() != 0) {
            failure = "openLink failed";
            return false;
        }
        // The first goto leaves the zero position; the timed ones go back and forth from here.
        if (!slewTo(BaseDecDegrees, failure)) return false;
        delays_.clear();
        for (const double dec : targetDecs())
            if (!slewTo(dec, failure)) return false;
        return true;
    }

    nlohmann::json report() const {
        const double total = std::accumulate(delays_.begin(), delays_.end(), 0.0);
        const double worst =
            delays_.empty() ? 0.0 : *std::max_element(delays_.begin(), delays_.end());
        return {
            {"gotos", delays_.size()},
            {"host_poll_s", HostPollSeconds},
            {"position_poll_s", PositionPollSeconds},
            {"slew_window_s", SlewWindowSeconds},
            {"mean_delay_s", delays_.empty() ? 0.0 : total / static_cast<double>(delays_.size())},
            {"worst_delay_s", worst},
            {"delays_s", delays_}};
    }

private:
    double nowSeconds() const { return static_cast<double>(clock_->now().count()) * 1e-9; }

    bool arrived() const { return simulator_->state().systemState != sim::SystemState::Slewing; }

    // Moves the clock to `seconds` a millisecond at a time, noting the arrival.
    void stepTo(double seconds, std::optional<double>& arrival) {
        const sim::SimTime until(static_cast<sim::SimTime::rep>(seconds * 1e9));
        while (clock_->now() < until) {
            clock_->waitUntil(std::min(until, clock_->now() + StateStep));
            if (!arrival && arrived()) arrival = nowSeconds();
        }
    }

    bool slewTo(double dec, std::string& failure) {
        double ra = TargetRaHours;
        double targetDec = dec;
        if (mount_->startSlewTo(ra, targetDec) != 0) {
            failure = "startSlewTo failed";
            return false;
        }
        const double started = nowSeconds();
        std::optional<double> arrival;
        for (int tick = 1; tick * PositionPollSeconds < GiveUpSeconds; ++tick) {
            stepTo(started + tick * PositionPollSeconds, arrival);
            double positionRa = 0.0, positionDec = 0.0;
            if (mount_->reportRaDec(positionRa, positionDec) != 0) {
                failure = "reportRaDec failed";
                return false;
            }
            if (tick % PollsPerSlewPoll != 0) continue;
            bool complete = false;
            if (mount_->querySlewDone(complete) != 0) {
                failure = "querySlewDone failed";
                return false;
            }
            if (!arrival && arrived()) arrival = nowSeconds();
            if (!complete) continue;
            if (!arrival) {
                failure = "the driver said complete before the mount arrived";
                return false;
            }
            delays_.push_back(nowSeconds() - *arrival);
            mount_->finishSlew();
            return true;
        }
        failure = "a goto did not complete within " + std::to_string(GiveUpSeconds) + " s";
        return false;
    }

    std::shared_ptr<sim::ManualSimClock> clock_;
    std::shared_ptr<sim::MountSimulator> simulator_;
    std::unique_ptr<SimClockCounter> counter_;
    std::unique_ptr<X2Mount> mount_;
    std::vector<double> delays_;
};

}  // namespace
}  // namespace tolvane::bench

int main(int argc, char** argv) {
    const char* jsonPath = nullptr;
    if (!tolvane::bench::readReportPath(argc, argv, jsonPath)) return 2;
    tolvane::bench::GotoRun gotos;
    std::string failure;
    const bool ran = gotos.run(failure);
    nlohmann::json report = gotos.report();
    report["run_ok"] = ran;
    report["failure"] = failure;
    std::printf(
        "%zu gotos, querySlewDone polled every %.1f s: completion heard %.3f s after arrival on "
        "average, %.3f s at worst\n",
        report["gotos"].get<std::size_t>(), report["host_poll_s"].get<double>(),
        report["mean_delay_s"].get<double>(), report["worst_delay_s"].get<double>());
    if (jsonPath != nullptr) std::ofstream(jsonPath) << report.dump(2) << '\n';
    if (!ran) std::fprintf(stderr, "goto completion: %s\n", failure.c_str());
    return ran ? 0 : 1;
}
