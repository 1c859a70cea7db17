#pragma once
// The serial devices a mount may be on: USB adapters (ttyUSB*, ttyACM*) and every
// device named under serial/by-id/, whose stable names survive re-plugging.
#include <string>
#include <vector>

namespace tolvane::cli {

struct SerialDevice {
    std::string path;  // e.g. /dev/ttyUSB0
    std::string byId;  // e.g. /dev/serial/by-id/usb-…-port0; "" when it has none
};

// Sorted by path. devices is the folder that holds them, /dev on a running system.
std::vector<SerialDevice> serialDevices(const std::string& devices = "/dev");

}  // namespace tolvane::cli
