// One ":GEP#" exchange over a pseudo-terminal to the simulator: the driver's
// sendCommand through the stand-in host's POSIX serial port, against a minimal
// raw round trip on the same terminal and simulator (write, poll, read 21 bytes).
// Both run with the simulator answering at once, the case in which any overhead
// of the driver shows, and with its output paced at 115200 baud, as a mount does.
#include <benchmark/benchmark.h>

#include <cerrno>
#include <fcntl.h>
#include <map>
#include <memory>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>

#include "bench/pty_mount.h"
#include "bench/register_benchmarks.h"
#include "bench/run_mode.h"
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
        if (::write(fd_, command, static_cast<size_t>(commandLength)) != commandLength) return false;
        int received = 0;
        while (received < replyLength) {
            pollfd watch{fd_, POLLIN, 0};
            if (::poll(&watch, 1, ReadTimeoutMs) <= 0) return false;
            const ssize_t got = ::read(fd_, reply + received, static_cast<size_t>(replyLength - received));
            if (got < 0 && errno == EAGAIN) continue;
            if (got <= 0) return false;
            received += static_cast<int>(got);
        }
        return true;
    }

private:
    int fd_;
};

void measureRawRoundTrip(benchmark::State& state) {
    std::string error;
    PtyMount* mount = ptyMount(static_cast<int>(state.range(0)), error);
    if (mount == nullptr) {
        state.SkipWithError(error.c_str());
        return;
    }
    RawTerminal terminal(mount->devicePath());
    if (!terminal.isOpen()) {
        state.SkipWithError("the pseudo-terminal did not open");
        return;
    }
    char reply[PositionReplyLength];
    for (auto _ : state) {
        if (!terminal.roundTrip(PositionQuery, sizeof PositionQuery - 1, reply, PositionReplyLength)) {
            state.SkipWithError("the raw round trip got no full reply");
            break;
        }
        benchmark::DoNotOptimize(reply);
    }
}

void measureDriverExchange(benchmark::State& state) {
    std::string error;
    PtyMount* mount = ptyMount(static_cast<int>(state.range(0)), error);
    if (mount == nullptr) {
        state.SkipWithError(error.c_str());
        return;
    }
    host::PosixSerialPort port;
    int baud = 115200;
    int parity = 0;
    if (port.open(mount->devicePath().c_str(), baud, parity, "-DTR_CONTROL 1") != 0) {
        state.SkipWithError(port.lastError().c_str());
        return;
    }
    MountController controller;
    controller.setSerial(&port);
    char reply[ReplyBufferSize] = {};
    for (auto _ : state) {
        if (controller.sendCommand(PositionQuery, reply, PositionReplyLength) != 0) {
            state.SkipWithError("sendCommand got no full reply");
            break;
        }
        benchmark::DoNotOptimize(reply);
    }
    port.close();
}

}  // namespace

void registerBenchmarks() {
    for (const int pacedBaud : {0, 115200}) {
        const std::string pacing = pacedBaud == 0 ? "unpaced" : "paced_115200";
        for (const auto& [side, measure] :
             {std::pair{"raw", measureRawRoundTrip}, std::pair{"driver", measureDriverExchange}}) {
            auto* registered =
                benchmark::RegisterBenchmark(("exchange/" + pacing + "/" + side).c_str(), measure)
                    ->Arg(pacedBaud)
                    ->Unit(benchmark::kMicrosecond)
                    ->UseRealTime()
                    ->Repetitions(repetitions(9))
                    ->ReportAggregatesOnly(!shortRun());
            if (shortRun()) registered->Iterations(3);
        }
    }
}

}  // namespace tolvane::bench

