#pragma once
// Error codes of the POSIX serial port, and the port's own words for them. They
// sit apart from the driver's own codes (0, 1, 3, 4, 203, 206, 211, 212, 215,
// 218...), which pass them up unchanged.
#include <string>

namespace tolvane::host::serial_error {

inline constexpr int NotOpen = 10001;            // read, write or flush on a closed port
inline constexpr int AlreadyOpen = 10002;        // open while a device is open
inline constexpr int NoSuchDevice = 10003;       // the path names no device (ENOENT, ENXIO, ENODEV)
inline constexpr int PermissionDenied = 10004;   // EACCES, EPERM: not in the dialout group
inline constexpr int Busy = 10005;               // another program holds the port
inline constexpr int NotATerminal = 10006;       // the path is not a serial device
inline constexpr int UnsupportedBaud = 10007;    // not one of 9600 … 230400
inline constexpr int UnsupportedParity = 10008;  // only 0 (none) is supported
inline constexpr int UnsupportedOption = 10009;  // option text other than "-DTR_CONTROL 0|1"
inline constexpr int ModemControlFailed = 10010;  // DTR could not be set on a real line
inline constexpr int BadArgument = 10011;         // null buffer, negative count
inline constexpr int IoError = 10012;             // any other failure of the device
inline constexpr int PortVanished = 10013;  // hang-up: the adapter was pulled or the peer closed
inline constexpr int WriteStalled = 10014;  // the line took no bytes before the write deadline

}  // namespace tolvane::host::serial_error

namespace tolvane::host {

// True for the codes above.
bool isSerialError(int code);

// One sentence for a code above, naming device when it is given: "the serial
// device /dev/ttyUSB0 does not exist", else "the serial device does not
// exist"; a failure of the line in use names step ("went away during the
// position query"). "unknown serial port error" for any other code.
std::string serialErrorText(int code, const std::string& device = "",
                            const std::string& step = "");

}  // namespace tolvane::host
