// Every command the controller sends has its meaning in protocol's table, and
// every meaning there is one the controller sends.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "protocol/command_heads.h"
#include "protocol/mount_controller.h"
#include "sim/in_process_serial.h"
#include "sim/mount_simulator.h"
#include "tests/support/manual_counter.h"

namespace tolvane {
namespace {

// The simulated mount's port, keeping every command written to it.
class RecordingPort final : public SerialIoInterface {
public:
    // Takes the mount by shared pointer and hands it on to the in-process port, so the simulator
    // lives as long as that port needs it.
    explicit RecordingPort(std::shared_ptr<sim::MountSimulator> mount) : port_(std::move(mount)) {}
    int open(const char* name, int& baud, int& parity, const char* options) override {
        return port_.open(name, baud, parity, options);
    }
    int close() override { return port_.close(); }
    int postWrite() override { return port_.postWrite(); }
    int preWrite() override { return port_.preWrite(); }
    int read(char* buffer, int wanted, int& received, int& timeoutMs) override {
        return port_.read(buffer, wanted, received, timeoutMs);
    }
    // Records the command before passing it on, so it counts as sent even if the port then fails.
    // The length comes from count, so the buffer needs no terminator.
    int write(const char* buffer, int& count, int& written) override {
        sent.emplace_back(buffer, static_cast<std::size_t>(count));
        return port_.write(buffer, count, written);
    }

    std::vector<std::string> sent;

private:
    sim::InProcessSerial port_;
};

// Checks both directions. The first loop over the record proves that whatever was sent has a
// meaning; the second, over the enumeration, proves that each meaning was sent.
TEST(CommandHeads, EachCommandSentHasItsMeaningAndEachMeaningIsSent) {
    sim::SimOptions options;
    options.mount.latitudeDegrees = 45.5;
    options.mount.longitudeDegrees = 7.25;
    options.mount.startMillisSinceJ2000 = 730555200000.0;
    const auto clock = std::make_shared<sim::ManualSimClock>(std::chrono::hours(1));
    RecordingPort port(std::make_shared<sim::MountSimulator>(options, clock));
    testing::ManualCounter counter;
    MountController controller(counter);
    // The controller gets a plain pointer to a local. The port is declared before the controller,
    // so it is destroyed after it and the pointer stays good to the end.
    controller.setSerial(&port);

    // Every operation that sends, once; what each answers does not matter here.
    ASSERT_EQ(controller.connect("SIM"), 0);
    char text[256] = {};
    bool flag = false;
    int first = 0;
    int second = 0;
    double ra = 0.0;
    double dec = 0.0;
    controller.getModel(text);
    controller.getFirmware(text);
    controller.getStatus();
    controller.getRaDec(ra, dec, true);
    controller.getMeridianTreatment(first, second);
    controller.getAltitudeLimit(first);
    controller.getUtcOffsetAndDst(text, flag);
    controller.getParkPosition(ra, dec);
    controller.setLocation(45.5f, 7.25f);
    controller.setUtcOffset("+60");
    controller.setDaylightSaving(false);
    controller.setDateTime(2460000.5);
    controller.setAltitudeLimit(10);
    controller.setMeridianTreatment(1, 5);
    controller.setParkPosition(12.0, 45.0);
    controller.startSlew(3.0, 20.0);
    controller.abortSlew();
    controller.syncTo(3.0, 20.0);
    controller.selectTrackingRate(true, false, 0.0, 0.0);
    controller.startCustomTracking(1.5);
    controller.stopTracking();
    controller.startSiderealTracking();
    // Relies on the direction constants being consecutive from North to West. Each jog is stopped
    // before the next starts, so both ends of the jog go through the port for all directions.
    for (int direction = move_direction::North; direction <= move_direction::West; ++direction) {
        controller.startJog(direction, 2);
        controller.stopJog();
    }
    controller.stopAllMotion();
    controller.gotoZeroPosition();
    controller.searchMechanicalZero();
    controller.gotoFlatsPosition();
    controller.parkMount();
    controller.unparkMount();

    // A set, because many commands are sent several times: the count of a step below is then 0 or
    // 1.
    std::set<CommandStep> steps;
    for (const std::string& command : port.sent) {
        const CommandStep step = commandMeaning(command.c_str()).step;
        EXPECT_NE(step, CommandStep::Unknown) << command;
        steps.insert(step);
    }
    // Walks the enumeration by number, so ModelQuery must stay its first real step and JogEnd its
    // last. A step added after JogEnd would escape this check.
    for (int step = static_cast<int>(CommandStep::ModelQuery);
         step <= static_cast<int>(CommandStep::JogEnd); ++step)
        EXPECT_EQ(steps.count(static_cast<CommandStep>(step)), 1u) << "step " << step << " not sent";
}

}  // namespace
}  // namespace tolvane
