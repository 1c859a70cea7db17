/*
 * Turns serial error codes into sentences. One table holds a template for each code, and both
 * functions scan it: isSerialError() for membership alone, serialErrorText() to pick a template
 * and fill its places. A new code needs a row here, or isSerialError() denies it and
 * serialErrorText() gives the unknown-error text.
 */
#include "host/serial_errors.h"

#include <string_view>
#include <utility>

namespace tolvane::host {
namespace {

struct SerialErrorText {
    int code;
    // {device}: "the serial device", and its path when known; {path}: the path, or
    // "the path"; {during}: " during" the step, when one is named.
    const char* text;
};

// A place may appear only once in a template, since serialErrorText() replaces just the first
// occurrence of each.
constexpr SerialErrorText serialErrorTexts[] = {
    {serial_error::NotOpen, "{device} is not open"},
    {serial_error::AlreadyOpen, "{device} is already open"},
    {serial_error::NoSuchDevice, "{device} does not exist"},
    {serial_error::PermissionDenied,
     "permission denied on {device}: join the dialout group (sudo usermod -aG dialout $USER) "
     "and log in again"},
    {serial_error::Busy, "{device} is in use by another program"},
    {serial_error::NotATerminal, "{path} is not a serial device"},
    {serial_error::UnsupportedBaud,
     "{device} does not take the baud rate (9600, 19200, 38400, 57600, 115200 or 230400)"},
    {serial_error::UnsupportedParity, "{device} takes no parity but none"},
    {serial_error::UnsupportedOption, "the option text for {device} is not understood"},
    {serial_error::ModemControlFailed, "the DTR line of {device} could not be set"},
    {serial_error::BadArgument, "a call on {device} was given a bad buffer or count"},
    {serial_error::IoError, "an input/output error occurred on {device}{during}"},
    {serial_error::PortVanished,
     "{device} went away{during} (unplugged, or closed by the other end)"},
    {serial_error::WriteStalled, "{device} stopped taking bytes{during}"},
};

constexpr std::string_view DevicePlace = "{device}";
constexpr std::string_view PathPlace = "{path}";
constexpr std::string_view DuringPlace = "{during}";

}  // namespace

bool isSerialError(int code) {
    for (const auto& entry : serialErrorTexts) {
        if (entry.code == code) return true;
    }
    return false;
}

// Without a device and with the step "the flush", IoError gives "an input/output error occurred on
// the serial device during the flush"; with no step either, {during} becomes empty and the
// sentence ends at "device".
std::string serialErrorText(int code, const std::string& device, const std::string& step) {
    for (const auto& entry : serialErrorTexts) {
        if (entry.code != code) continue;
        std::string text = entry.text;
        const std::string named =
            device.empty() ? "the serial device" : "the serial device " + device;
        for (const auto& [place, filling] :
             {std::pair{DevicePlace, named},
              std::pair{PathPlace, device.empty() ? std::string("the path") : device},
              std::pair{DuringPlace, step.empty() ? std::string() : " during " + step}}) {
            // No template has all three places, so a missing one is simply passed over.
            const std::size_t at = text.find(place);
            if (at != std::string::npos) text.replace(at, place.size(), filling);
        }
        return text;
    }
    return "unknown serial port error";
}

}  // namespace tolvane::host
