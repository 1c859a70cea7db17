#pragma once
// The serial port of this system, as the stand-in host gives it to the plug-in.
#ifdef _WIN32
#include "host/windows/windows_serial_port.h"
#else
#include "host/posix_serial_port.h"
#endif

namespace tolvane::host {

#ifdef _WIN32
using SerialPort = WindowsSerialPort;
#else
using SerialPort = PosixSerialPort;
#endif

}  // namespace tolvane::host
