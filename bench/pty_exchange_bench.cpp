// One ":GEP#" exchange over a pseudo-terminal to the simulator: the driver's
// sendCommand through the stand-in host's POSIX serial port, against a minimal
// raw round trip on the same terminal and simulator (write, poll, read 21 bytes).
// Both run with the simulator answering at once, the case in which any overhead
// of the driver shows, and with its output paced at 115200 baud, as a mount does.
// The benchmark's own time is the mean of one pair; the counters give each side's
// median and 90th percentile per exchange, and the driver's share: the median, over
// the pairs, of driver time less raw time, each pair timed back to back.
#include <benchmark/benchmark.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <map>
#include <memory>
#include <poll.h>
#include <string>
#include <termios.h>
#include <vector>
#include <unistd.h>

#include "bench/pty_mount.h"
#include "bench/register_benchmarks.h"
#include "bench/run_mode.h"
#include "bench/sample_statistics.h"
#include "host/posix_serial_port.h"
#include "protocol/mount_controller.h"

namespace tolvane::bench {
namespace {

constexpr char PositionQuery[] = ":GEP#";
constexpr int PositionReplyLength = 21;
constexpr int ReadTimeoutMs = 1000;

// One mount per pacing, shared by the driver and the raw round trip; null if it failed.
PtyMount* ptyMount(int pacedBaud, std::string& error) {
    static std::map<int, std::unique_ptr<PtyMount>> mounts;
    auto found = mounts.find(pacedBaud);
    if (found != mounts.end()) return found->second.get();
    sim::SimOptions options;
    options.paceOutput = pacedBaud != 0;
    auto mount = std::make_unique<PtyMount>(options);
    if (!mount->start(error)) return nullptr;
    return mounts.emplace(pacedBaud, std::move(mount)).first->second.get();
}

// The terminal opened raw at 115200, as little as a program can do.
class RawTerminal {
public:
    explicit RawTerminal(const std::string& path)
        : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {
        if (fd_ < 0) return;
        termios line{};
        ::tcgetattr(fd_, &line);
        ::cfmakeraw(&line);
        ::cfsetispeed(&line, B115200);
        ::cfsetospeed(&line, B115200);
        ::tcsetattr(fd_, TCSANOW, &line);
        ::tcflush(fd_, TCIOFLUSH);
    }
    ~RawTerminal() {
        if (fd_ >= 0) ::close(fd_);
    }
    RawTerminal(const RawTerminal&) = delete;
    RawTerminal& operator=(const RawTerminal&) = delete;

    bool isOpen() const { return fd_ >= 0; }

    // Writes the command and reads exactly replyLength bytes; false on an error or time-out.
    bool roundTrip(const char* command, int commandLength, char* reply, int replyLength) {
        if (::write(fd_, command, static_cast<size_t>(commandLength)) != commandLength)
            return false;
        int received = 0;
        while (received < replyLength) {
            pollfd watch{fd_, POLLIN, 0};
            if (::poll(&watch, 1, ReadTimeoutMs) <= 0) return false;
            const ssize_t got =
                ::read(fd_, reply + received, static_cast<size_t>(replyLength - received));
            if (got < 0 && errno == EAGAIN) continue;
            if (got <= 0) return false;
            received += static_cast<int>(got);
        }
        return true;
    }

private:
    int fd_;
};

// The port as the stand-in host opens it, under the driver's exchange.
class DriverLine {
public:
    explicit DriverLine(const std::string& path) {
        int baud = 115200;
        int parity = 0;
        opened_ = port_.open(path.c_str(), baud, parity, "-DTR_CONTROL 1") == 0;
        controller_.setSerial(&port_);
    }
    ~DriverLine() {
        if (opened_) port_.close();
    }
    DriverLine(const DriverLine&) = delete;
    DriverLine& operator=(const DriverLine&) = delete;

    bool isOpen() const { return opened_; }
    const std::string& lastError() const { return port_.lastError(); }
    // What the exchange asks of the port beyond writing and reading.
    bool flushAndDrain() { return port_.preWrite() == 0 && port_.postWrite() == 0; }
    bool exchange(char* reply) {
        return controller_.sendCommand(PositionQuery, reply, PositionReplyLength) == 0;
    }

private:
    host::PosixSerialPort port_;
    MountController controller_;
    bool opened_ = false;
};

// Raw round trip and driver exchange take turns on the same terminal within every
// iteration, their order swapped each time, so that both meet the same noise.
void measureExchangePair(benchmark::State& state) {
    std::string error;
    PtyMount* mount = ptyMount(static_cast<int>(state.range(0)), error);
    if (mount == nullptr) {
        state.SkipWithError(error.c_str());
        return;
    }
    RawTerminal terminal(mount->devicePath());
    DriverLine driver(mount->devicePath());
    if (!terminal.isOpen() || !driver.isOpen()) {
        state.SkipWithError(driver.isOpen() ? "the pseudo-terminal did not open"
                                            : driver.lastError().c_str());
        return;
    }
    using Clock = std::chrono::steady_clock;
    const auto microseconds = [](Clock::duration span) {
        return std::chrono::duration<double, std::micro>(span).count();
    };
    std::vector<double> rawUs, driverUs, shareUs;
    rawUs.reserve(static_cast<std::size_t>(state.max_iterations));
    driverUs.reserve(static_cast<std::size_t>(state.max_iterations));
    shareUs.reserve(static_cast<std::size_t>(state.max_iterations));
    char rawReply[PositionReplyLength];
    char driverReply[ReplyBufferSize] = {};
    bool rawFirst = true;
    const auto timeRaw = [&] {
        const auto before = Clock::now();
        const bool complete = terminal.roundTrip(PositionQuery, sizeof PositionQuery - 1, rawReply,
                                                 PositionReplyLength);
        rawUs.push_back(microseconds(Clock::now() - before));
        return complete;
    };
    const auto timeDriver = [&] {
        const auto before = Clock::now();
        const bool complete = driver.exchange(driverReply);
        driverUs.push_back(microseconds(Clock::now() - before));
        return complete;
    };
    for (auto _ : state) {
        const bool complete = rawFirst ? timeRaw() && timeDriver() : timeDriver() && timeRaw();
        if (!complete) {
            state.SkipWithError("an exchange got no full reply");
            break;
        }
        rawFirst = !rawFirst;
        shareUs.push_back(driverUs.back() - rawUs.back());
        benchmark::DoNotOptimize(rawReply);
        benchmark::DoNotOptimize(driverReply);
    }
    const double rawMedian = quantile(rawUs, 0.5);
    const double driverMedian = quantile(driverUs, 0.5);
    state.counters["raw_median_us"] = rawMedian;
    state.counters["raw_p90_us"] = quantile(rawUs, 0.9);
    state.counters["driver_median_us"] = driverMedian;
    state.counters["driver_p90_us"] = quantile(driverUs, 0.9);
    state.counters["driver_over_raw"] = rawMedian > 0 ? driverMedian / rawMedian : 0.0;
    state.counters["driver_share_us"] = quantile(shareUs, 0.5);
}

// The driver's share of the difference: the input flush before the write and the
// drain after it, on the same terminal, with nothing sent.
void measureFlushAndDrain(benchmark::State& state) {
    std::string error;
    PtyMount* mount = ptyMount(0, error);
    if (mount == nullptr) {
        state.SkipWithError(error.c_str());
        return;
    }
    DriverLine driver(mount->devicePath());
    if (!driver.isOpen()) {
        state.SkipWithError(driver.lastError().c_str());
        return;
    }
    for (auto _ : state) {
        if (!driver.flushAndDrain()) {
            state.SkipWithError("flush or drain failed");
            break;
        }
    }
}

}  // namespace

void registerBenchmarks() {
    for (const int pacedBaud : {0, 115200}) {
        const std::string pacing = pacedBaud == 0 ? "unpaced" : "paced_115200";
        // The short run judges the unpaced ratio: 3,000 pairs give it a stable median.
        const bool judgedWhenShort = pacedBaud == 0;
        auto* registered =
            benchmark::RegisterBenchmark(("exchange/" + pacing).c_str(), measureExchangePair)
                ->Arg(pacedBaud)
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime()
                ->Repetitions(repetitions(15, judgedWhenShort ? 3 : 1))
                ->ReportAggregatesOnly(!shortRun());
        if (shortRun()) registered->Iterations(judgedWhenShort ? 1000 : 4);
    }
    auto* registered =
        benchmark::RegisterBenchmark("exchange/flush_and_drain", measureFlushAndDrain)
            ->Unit(benchmark::kMicrosecond)
            ->Repetitions(repetitions(15))
            ->ReportAggregatesOnly(!shortRun());
    if (shortRun()) registered->Iterations(4);
}

}  // namespace tolvane::bench
