#include "host/serial_errors.h"

namespace tolvane::host {
namespace {

struct SerialErrorText {
    int code;
    const char* text;
};

constexpr SerialErrorText serialErrorTexts[] = {
    {serial_error::NotOpen, "the serial port is not open"},
    {serial_error::AlreadyOpen, "the serial port is already open"},
    {serial_error::NoSuchDevice, "the serial device does not exist"},
    {serial_error::PermissionDenied,
     "permission denied on the serial device (is the user in the dialout group?)"},
    {serial_error::Busy, "the serial device is in use by another program"},
    {serial_error::NotATerminal, "the path is not a serial device"},
    {serial_error::UnsupportedBaud,
     "the baud rate is not supported (9600, 19200, 38400, 57600, 115200 or 230400)"},
    {serial_error::UnsupportedParity, "only no parity is supported"},
    {serial_error::UnsupportedOption, "the serial port option text is not understood"},
    {serial_error::ModemControlFailed, "the DTR line of the serial device could not be set"},
    {serial_error::BadArgument, "a serial port call was given a bad buffer or count"},
    {serial_error::IoError, "an input/output error occurred on the serial device"},
    {serial_error::PortVanished,
     "the serial device went away (unplugged or closed by the other end)"},
    {serial_error::WriteStalled, "the serial device stopped accepting bytes"},
};

}  // namespace

bool isSerialError(int code) {
    for (const auto& entry : serialErrorTexts) {
        if (entry.code == code) return true;
    }
    return false;
}

const char* serialErrorText(int code) {
    for (const auto& entry : serialErrorTexts) {
        if (entry.code == code) return entry.text;
    }
    return "unknown serial port error";
}

}  // namespace tolvane::host
