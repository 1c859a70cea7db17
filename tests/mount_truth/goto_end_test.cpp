// A host polling at 50 Hz through a run of gotos on the simulated mount: each end
// is heard soon after the mount's own, never before it, and the traffic keeps the
// ceilings of the caches.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tolvane/x2/result_codes.h"
#include "plugin/x2_mount.h"
#include "sim/in_process_serial.h"
#include "sim/mount_simulator.h"
#include "tests/support/manual_counter.h"

namespace tolvane {
namespace {

constexpr double TickSeconds = 0.02;  // every poll at 50 Hz
// A watch compares an elapsed time narrowed to float; allow for that rounding.
constexpr double Tolerance = 1e-6;

// The in-process port, recording which host call wrote which command when.
class RecordingPort final : public SerialIoInterface {
public:
    struct Write {
        std::string cause;
        std::string command;
        double seconds;
    };

    RecordingPort(std::shared_ptr<sim::MountSimulator> mount, const testing::ManualCounter& counter)
        : port_(std::move(mount)), counter_(counter) {}

    int open(const char* name, int& baud, int& parity, const char* options) override {
        return port_.open(name, baud, parity, options);
    }
    int close() override { return port_.close(); }
    int postWrite() override { return port_.postWrite(); }
    int preWrite() override { return port_.preWrite(); }
    int read(char* buffer, int wanted, int& received, int& timeoutMs) override {
        return port_.read(buffer, wanted, received, timeoutMs);
    }
    int write(const char* buffer, int& count, int& written) override {
        writes.push_back({cause, std::string(buffer, static_cast<std::size_t>(count)),
                          static_cast<double>(counter_.now()) / counter_.frequency()});
        return port_.write(buffer, count, written);
    }

    std::string cause;
    std::vector<Write> writes;

private:
    sim::InProcessSerial port_;
    const testing::ManualCounter& counter_;
};

class GotoRun : public ::testing::Test {
protected:
    GotoRun() {
        sim::SimOptions options;
        options.mount.startMillisSinceJ2000 = 851'000'000'000.0;
        options.mount.slewDegreesPerSecond = 8.0;
        clock = std::make_shared<sim::ManualSimClock>(std::chrono::hours(1));
        simulated = std::make_shared<sim::MountSimulator>(options, clock);
        port = new RecordingPort(simulated, counter);
        mount = std::make_unique<X2Mount>(0, port, nullptr, nullptr, nullptr, nullptr, nullptr,
                                          nullptr, counter);
    }

    void pass(double seconds) {
        counter.advanceSeconds(seconds);
        clock->advance(
            std::chrono::duration_cast<sim::SimTime>(std::chrono::duration<double>(seconds)));
    }
    double now() const { return static_cast<double>(counter.now()) / counter.frequency(); }
    bool mountSlewing() const {
        return simulated->state().systemState == sim::SystemState::Slewing;
    }

    // One tick of the host: every poll once, each labelled. True once the driver says done.
    bool pollOnce() {
        double ra = 0.0, dec = 0.0;
        port->cause = "reportRaDec";
        EXPECT_EQ(mount->reportRaDec(ra, dec), result::Ok);
        bool on = false;
        double raRate = 0.0, decRate = 0.0;
        port->cause = "reportTrackingRates";
        EXPECT_EQ(mount->reportTrackingRates(on, raRate, decRate), result::Ok);
        port->cause = "queryParked";
        mount->queryParked();
        bool complete = false;
        port->cause = "querySlewDone";
        EXPECT_EQ(mount->querySlewDone(complete), result::Ok);
        port->cause = "";
        return complete;
    }

    // Slews to dec and polls until the driver says done; the delay after the mount's arrival.
    std::optional<double> gotoAndPoll(double dec) {
        double ra = 6.0, targetDec = dec;
        port->cause = "startSlewTo";
        if (mount->startSlewTo(ra, targetDec) != result::Ok) return std::nullopt;
        ++gotos;
        std::optional<double> arrival;
        for (int tick = 0; tick < 3000; ++tick) {
            pass(TickSeconds);
            if (!arrival && !mountSlewing()) arrival = now();
            const bool complete = pollOnce();
            if (!complete) continue;
            EXPECT_TRUE(arrival.has_value()) << "done before the mount arrived, goto " << gotos;
            if (!arrival) return std::nullopt;
            port->cause = "finishSlew";
            mount->finishSlew();
            return now() - *arrival;
        }
        ADD_FAILURE() << "goto " << gotos << " never ended";
        return std::nullopt;
    }

    // The times at which cause wrote command.
    std::vector<double> writeTimes(const std::string& cause, const std::string& command) const {
        std::vector<double> times;
        for (const RecordingPort::Write& write : port->writes)
            if (write.cause == cause && write.command == command) times.push_back(write.seconds);
        return times;
    }

    testing::ManualCounter counter;
    std::shared_ptr<sim::ManualSimClock> clock;
    std::shared_ptr<sim::MountSimulator> simulated;
    RecordingPort* port = nullptr;  // owned by the driver
    std::unique_ptr<X2Mount> mount;
    int gotos = 0;
};

// Gaps between successive times shorter than least.
int gapsShorterThan(const std::vector<double>& times, double least) {
    int shorter = 0;
    for (std::size_t i = 1; i < times.size(); ++i)
        if (times[i] - times[i - 1] + Tolerance < least) ++shorter;
    return shorter;
}

TEST_F(GotoRun, EachEndIsHeardSoonAfterTheMountsAndTheCeilingsHold) {
    ASSERT_EQ(mount->openLink(), result::Ok);
    // Slews of many lengths, ending at every phase of the 2 s slew window.
    const double decs[] = {50.0, 61.3, 55.2, 88.0, 72.5, 73.1, 52.0, 66.6, 80.9, 57.4};
    std::vector<double> delays;
    for (const double dec : decs) {
        const std::optional<double> delay = gotoAndPoll(dec);
        ASSERT_TRUE(delay.has_value());
        delays.push_back(*delay);
    }
    for (std::size_t i = 0; i < delays.size(); ++i)
        EXPECT_LE(delays[i], 0.3) << "goto " << i + 1 << ": heard at the slew window, not the end";

    EXPECT_EQ(gapsShorterThan(writeTimes("reportRaDec", ":GEP#"), 0.1), 0);
    EXPECT_EQ(gapsShorterThan(writeTimes("reportTrackingRates", ":GLS#"), 1.0), 0);
    EXPECT_EQ(gapsShorterThan(writeTimes("queryParked", ":GLS#"), 2.0), 0);
    const std::vector<double> slewPolls = writeTimes("querySlewDone", ":GLS#");
    EXPECT_LE(gapsShorterThan(slewPolls, 2.0), gotos) << "one extra status read per goto at most";
    std::map<std::string, int> perCall;
    for (const RecordingPort::Write& write : port->writes) ++perCall[write.cause];
    EXPECT_GT(perCall["reportRaDec"], 0);
    EXPECT_GT(slewPolls.size(), 0u);
}

}  // namespace
}  // namespace tolvane
