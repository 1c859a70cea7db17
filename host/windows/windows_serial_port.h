#pragma once
// The serial line to the mount on a Windows COM port (COM3, COM12, \\.\COM3): raw 8N1,
// no flow control, exclusive to this program while open; the line settings it found
// come back at close. Errors are serial_error codes, as on the POSIX port.
#include <cstdint>
#include <string>

#include "tolvane/x2/host_services.h"

namespace tolvane::host {

class WindowsSerialPort final : public SerialIoInterface {
public:
    WindowsSerialPort() = default;
    ~WindowsSerialPort() override;
    WindowsSerialPort(const WindowsSerialPort&) = delete;
    WindowsSerialPort& operator=(const WindowsSerialPort&) = delete;

    // portName is COMn or \\.\COMn; baudRate one of 9600 … 230400; parity 0;
    // options empty or "-DTR_CONTROL 1" (raise DTR) / "-DTR_CONTROL 0" (drop it).
    int open(const char* portName, int& baudRate, int& parity, const char* options) override;
    int close() override;
    int postWrite() override;
    int preWrite() override;
    int read(char* buffer, int countWanted, int& countReceived, int& timeoutMs) override;
    int write(const char* buffer, int& count, int& countWritten) override;

    bool isOpen() const { return handle_ != nullptr; }
    // The port last opened, or tried, as it was named.
    const std::string& devicePath() const { return devicePath_; }
    // The last failure as one sentence naming the port and the system's reason.
    const std::string& lastError() const { return lastError_; }

private:
    int fail(int code, const char* operation, unsigned long systemError);
    int failIo(const char* operation, unsigned long systemError);
    int configureLine(int baudRate, int dtrControl);
    // Sets the read time-outs when they differ from the last ones set.
    bool readWithin(unsigned long ms);
    void restoreLine();

    void* handle_ = nullptr;  // HANDLE; null while closed
    int baudRate_ = 0;
    unsigned long readTimeoutSet_ = 0;
    bool readTimeoutKnown_ = false;
    std::string foundLine_;  // the DCB as found, kept as bytes
    std::string devicePath_;
    std::string lastError_;
};

// "\\.\COM3" for "COM3", "com3" or "COM3:"; any other name unchanged.
std::string comPortPath(const std::string& portName);

}  // namespace tolvane::host
