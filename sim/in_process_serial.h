#pragma once
// A serial service whose far end is a simulated mount in the same process, for
// fast tests. With a ManualSimClock a read that times out moves the clock to its
// deadline instead of waiting, so no test sleeps through a time-out.
#include "tolvane/x2/host_services.h"
#include "sim/mount_simulator.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace tolvane::sim {

// Error codes of the in-process port; distinct from the driver's own result codes.
enum InProcessSerialError : int {
    InProcessPortNotOpen = 7101,   // read, write or flush on a closed port
    InProcessPortVanished = 7102,  // the port disappeared under an open handle
    InProcessPortMissing = 7103,   // open while the port is gone
    InProcessBadArgument = 7104,   // a null buffer or a negative count
};

class InProcessSerial final : public SerialIoInterface {
public:
    explicit InProcessSerial(std::shared_ptr<MountSimulator> mount);
    ~InProcessSerial() override;

    // Opens at any speed; the mount hears only the speed its options allow.
    int open(const char* portName, int& baudRate, int& parity, const char* options) override;
    int close() override;
    int postWrite() override;
    int preWrite() override;
    int read(char* buffer, int countWanted, int& countReceived, int& timeoutMs) override;
    int write(const char* buffer, int& count, int& countWritten) override;

    MountSimulator& mount() const { return *mount_; }

private:
    // 0 while the handle is usable, else the error to give.
    int handleState() const;

    std::shared_ptr<MountSimulator> mount_;
    std::atomic<bool> open_{false};
    std::atomic<std::uint64_t> openedGeneration_{0};
};

}  // namespace tolvane::sim
