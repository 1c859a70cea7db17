#pragma once
// The serial line to the mount on a POSIX terminal device: raw 8N1, no flow
// control, exclusive to this program while open; the modes it found come back at
// close. Errors are serial_error codes.
#include <termios.h>

#include <cstdint>
#include <string>

#include "tolvane/x2/host_services.h"

namespace tolvane::host {

class PosixSerialPort final : public SerialIoInterface {
public:
    PosixSerialPort() = default;
    ~PosixSerialPort() override;
    PosixSerialPort(const PosixSerialPort&) = delete;
    PosixSerialPort& operator=(const PosixSerialPort&) = delete;

    // portName is a device path; baudRate one of 9600 … 230400; parity 0;
    // options empty or "-DTR_CONTROL 1" (raise DTR) / "-DTR_CONTROL 0" (drop it).
    int open(const char* portName, int& baudRate, int& parity, const char* options) override;
    int close() override;
    int postWrite() override;
    int preWrite() override;
    int read(char* buffer, int countWanted, int& countReceived, int& timeoutMs) override;
    int write(const char* buffer, int& count, int& countWritten) override;

    bool isOpen() const { return fd_ >= 0; }
    // The device last opened, or tried.
    const std::string& devicePath() const { return devicePath_; }
    // The last failure as one sentence naming the device and the system's reason.
    const std::string& lastError() const { return lastError_; }

private:
    int fail(int code, const char* operation, int systemError);
    int failIo(const char* operation, int systemError);
    int configureLine(int baudRate, int dtrControl);
    // 0 when the wanted event is ready; TimedOut; or an error code.
    int waitFor(short events, std::int64_t deadlineNs, const char* operation);
    void restoreModes();

    int fd_ = -1;
    int baudRate_ = 0;
    termios foundModes_{};  // the device's modes before open changed them
    bool modesChanged_ = false;
    std::string devicePath_;
    std::string lastError_;
};

}  // namespace tolvane::host
