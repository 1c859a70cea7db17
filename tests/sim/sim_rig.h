#pragma once
// A simulated mount behind the in-process port, on a clock the test moves by hand.
#include "sim/in_process_serial.h"
#include "sim/mount_simulator.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace tolvane::sim::testing {

// 2023-02-24 00:00 UTC (Julian date 2460000.5); local sidereal time at 7.25 E is 161.852 degrees.
inline constexpr double FixtureMillis = 730555200000.0;
inline constexpr double FixtureSiderealDegrees = 161.8519240352325;

inline SimOptions fixtureOptions() {
    SimOptions options;
    options.mount.latitudeDegrees = 45.5;
    options.mount.longitudeDegrees = 7.25;
    options.mount.startMillisSinceJ2000 = FixtureMillis;
    options.mount.slewDegreesPerSecond = 2.0;
    return options;
}

struct Exchange {
    int result;
    std::string reply;
};

class SimRig {
public:
    explicit SimRig(SimOptions options = fixtureOptions(), int baud = 115200)
        : clock(std::make_shared<ManualSimClock>(std::chrono::hours(1))),
          mount(std::make_shared<MountSimulator>(std::move(options), clock)),
          serial(mount) {
        int parity = 0;
        openResult = serial.open("SIM", baud, parity, "-DTR_CONTROL 1");
    }

    // One exchange as the driver makes it: flush, write, push out, read N within 1000 ms.
    Exchange exchange(std::string_view command, int replyLength) {
        serial.preWrite();
        int count = static_cast<int>(command.size());
        int written = 0;
        const int writeResult = serial.write(command.data(), count, written);
        serial.postWrite();
        if (writeResult != 0) return {writeResult, {}};
        char buffer[256] = {};
        int received = 0;
        int timeout = 1000;
        const int readResult = serial.read(buffer, replyLength, received, timeout);
        return {readResult, std::string(buffer, static_cast<std::size_t>(received))};
    }

    std::string reply(std::string_view command, int replyLength) {
        return exchange(command, replyLength).reply;
    }

    void advance(double seconds) {
        clock->advance(std::chrono::duration_cast<SimTime>(std::chrono::duration<double>(seconds)));
    }

    std::shared_ptr<ManualSimClock> clock;
    std::shared_ptr<MountSimulator> mount;
    InProcessSerial serial;
    int openResult = -1;
};

}  // namespace tolvane::sim::testing
