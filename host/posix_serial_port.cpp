#include "host/posix_serial_port.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "host/found_terminal_modes.h"
#include "host/serial_errors.h"
#include "host/serial_line_options.h"

namespace tolvane::host {
namespace {

constexpr int TimedOut = -1;

// Allowance beyond the line's own transmission time before a write gives up.
constexpr std::int64_t WriteMarginMs = 2000;

struct BaudSetting {
    int baudRate;
    speed_t speed;
};

constexpr BaudSetting baudSettings[] = {
    {9600, B9600},   {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400},
};

struct ErrnoCode {
    int systemError;
    int code;
};

// How open's failures read to a person.
constexpr ErrnoCode openErrors[] = {
    {ENOENT, serial_error::NoSuchDevice},     {ENXIO, serial_error::NoSuchDevice},
    {ENODEV, serial_error::NoSuchDevice},     {ENOTDIR, serial_error::NoSuchDevice},
    {EACCES, serial_error::PermissionDenied}, {EPERM, serial_error::PermissionDenied},
    {EROFS, serial_error::PermissionDenied},  {EBUSY, serial_error::Busy},
    {EWOULDBLOCK, serial_error::Busy},        {ENOTTY, serial_error::NotATerminal},
    {EINVAL, serial_error::NotATerminal},     {EISDIR, serial_error::NotATerminal},
};

// Once open, these mean the device is gone: a pulled adapter, a closed peer.
constexpr ErrnoCode ioErrors[] = {
    {EIO, serial_error::PortVanished},    {ENXIO, serial_error::PortVanished},
    {ENODEV, serial_error::PortVanished}, {EPIPE, serial_error::PortVanished},
    {EBADF, serial_error::NotOpen},
};

template <std::size_t N>
int lookUp(const ErrnoCode (&table)[N], int systemError, int otherwise) {
    for (const auto& entry : table) {
        if (entry.systemError == systemError) return entry.code;
    }
    return otherwise;
}

std::int64_t monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Until the rest of a reply could be in: it cannot arrive faster than the line
// carries it (ten bit times a byte), so the reader does not wake at each byte.
void awaitLineTime(int bytes, int baudRate, std::int64_t deadlineNs) {
    if (bytes <= 0 || baudRate <= 0) return;
    const std::int64_t lineNs = static_cast<std::int64_t>(bytes) * 10 * 1'000'000'000 / baudRate;
    const std::int64_t until = std::min(deadlineNs, monotonicNs() + lineNs);
    const timespec at{static_cast<time_t>(until / 1'000'000'000),
                      static_cast<long>(until % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
}

// Milliseconds left, rounded up so poll never wakes just before the deadline.
int msUntil(std::int64_t deadlineNs) {
    const std::int64_t left = deadlineNs - monotonicNs();
    if (left <= 0) return 0;
    const std::int64_t ms = (left + 999'999) / 1'000'000;
    return ms > 1'000'000'000 ? 1'000'000'000 : static_cast<int>(ms);
}

std::string systemReason(int systemError) {
    return std::error_code(systemError, std::system_category()).message();
}

}  // namespace

PosixSerialPort::~PosixSerialPort() {
    if (fd_ >= 0) close();
}

int PosixSerialPort::fail(int code, const char* operation, int systemError) {
    lastError_ = std::string(operation) + " " + devicePath_ + ": " + serialErrorText(code);
    if (systemError != 0) lastError_ += " (" + systemReason(systemError) + ")";
    return code;
}

int PosixSerialPort::failIo(const char* operation, int systemError) {
    return fail(lookUp(ioErrors, systemError, serial_error::IoError), operation, systemError);
}

int PosixSerialPort::open(const char* portName, int& baudRate, int& parity, const char* options) {
    if (fd_ >= 0) return fail(serial_error::AlreadyOpen, "open", 0);
    devicePath_ = portName != nullptr ? portName : "";
    if (devicePath_.empty()) return fail(serial_error::NoSuchDevice, "open", 0);
    if (parity != 0) return fail(serial_error::UnsupportedParity, "open", 0);
    int dtrControl = -1;
    if (!parseSerialOptions(options, dtrControl)) return fail(serial_error::UnsupportedOption, "open", 0);

    // Non-blocking throughout: open must not wait for a carrier, reads and writes wait in poll.
    fd_ = ::open(devicePath_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) {
        const int systemError = errno;
        return fail(lookUp(openErrors, systemError, serial_error::IoError), "open", systemError);
    }
    int result = 0;
    if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        const int systemError = errno;
        result = fail(lookUp(openErrors, systemError, serial_error::IoError), "open", systemError);
    } else if (!::isatty(fd_)) {
        result = fail(serial_error::NotATerminal, "open", 0);
    } else {
        // Also keeps out programs that do not take the lock; root is not kept out.
        ::ioctl(fd_, TIOCEXCL);
        result = configureLine(baudRate, dtrControl);
    }
    if (result != 0) {
        restoreModes();
        ::close(fd_);
        fd_ = -1;
        return result;
    }
    baudRate_ = baudRate;
    lastError_.clear();
    return 0;
}

int PosixSerialPort::configureLine(int baudRate, int dtrControl) {
    const BaudSetting* setting = nullptr;
    for (const auto& entry : baudSettings) {
        if (entry.baudRate == baudRate) setting = &entry;
    }
    if (setting == nullptr) return fail(serial_error::UnsupportedBaud, "open", 0);

    termios line{};
    if (::tcgetattr(fd_, &line) != 0) {
        const int systemError = errno;
        return fail(lookUp(openErrors, systemError, serial_error::IoError), "open", systemError);
    }
    foundModes_ = line;
    modesChanged_ = true;
    rememberFoundModes(fd_, foundModes_);
    // Raw bytes, 8 data bits, no parity, one stop bit, no flow control, modem lines ignored.
    line.c_iflag = 0;
    line.c_oflag = 0;
    line.c_lflag = 0;
    line.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    line.c_cflag |= CS8 | CREAD | CLOCAL;
    // VMIN 1 with O_NONBLOCK: no data reads as EAGAIN, so a read of 0 can only mean hang-up.
    line.c_cc[VMIN] = 1;
    line.c_cc[VTIME] = 0;
    ::cfsetispeed(&line, setting->speed);
    ::cfsetospeed(&line, setting->speed);
    if (::tcsetattr(fd_, TCSANOW, &line) != 0) return failIo("open", errno);

    // tcsetattr succeeds when any part took effect; check the speed and framing did.
    termios applied{};
    if (::tcgetattr(fd_, &applied) != 0) return failIo("open", errno);
    if (::cfgetospeed(&applied) != setting->speed || (applied.c_cflag & CSIZE) != CS8 ||
        (applied.c_cflag & (PARENB | CSTOPB)) != 0) {
        return fail(serial_error::UnsupportedBaud, "open", 0);
    }

    if (dtrControl >= 0) {
        int dtr = TIOCM_DTR;
        if (::ioctl(fd_, dtrControl == 1 ? TIOCMBIS : TIOCMBIC, &dtr) != 0) {
            // A pseudo-terminal has no modem lines (ENOTTY/EINVAL) and goes on without;
            // a real line that refuses the DTR state asked for fails the open.
            const int systemError = errno;
            if (systemError != ENOTTY && systemError != EINVAL) {
                return fail(serial_error::ModemControlFailed, "open", systemError);
            }
        }
    }
    if (::tcflush(fd_, TCIOFLUSH) != 0) return failIo("open", errno);
    return 0;
}

int PosixSerialPort::close() {
    if (fd_ < 0) return fail(serial_error::NotOpen, "close", 0);
    restoreModes();
    ::ioctl(fd_, TIOCNXCL);
    // The lock goes with the descriptor; close is not retried, the descriptor is gone either way.
    ::close(fd_);
    fd_ = -1;
    return 0;
}

// A terminal that was no mount's line (a console, another program's) is left as found.
// At once: a drain could wait for ever on a line nobody reads.
void PosixSerialPort::restoreModes() {
    if (!modesChanged_) return;
    modesChanged_ = false;
    forgetFoundModes(fd_);
    ::tcsetattr(fd_, TCSANOW, &foundModes_);
}

int PosixSerialPort::preWrite() {
    if (fd_ < 0) return fail(serial_error::NotOpen, "flush input of", 0);
    if (::tcflush(fd_, TCIFLUSH) != 0) return failIo("flush input of", errno);
    return 0;
}

int PosixSerialPort::postWrite() {
    if (fd_ < 0) return fail(serial_error::NotOpen, "drain", 0);
    while (::tcdrain(fd_) != 0) {
        if (errno != EINTR) return failIo("drain", errno);
    }
    return 0;
}

int PosixSerialPort::waitFor(short events, std::int64_t deadlineNs, const char* operation) {
    for (;;) {
        const int waitMs = msUntil(deadlineNs);
        if (waitMs == 0) return TimedOut;
        pollfd watch{fd_, events, 0};
        const int ready = ::poll(&watch, 1, waitMs);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return failIo(operation, errno);
        }
        if (ready == 0) continue;
        if ((watch.revents & POLLNVAL) != 0) return fail(serial_error::NotOpen, operation, 0);
        // Bytes that arrived before a hang-up are still read; the read after them fails.
        if ((watch.revents & events) != 0) return 0;
        if ((watch.revents & (POLLHUP | POLLERR)) != 0) {
            return fail(serial_error::PortVanished, operation, 0);
        }
    }
}

int PosixSerialPort::read(char* buffer, int countWanted, int& countReceived, int& timeoutMs) {
    countReceived = 0;
    if (fd_ < 0) return fail(serial_error::NotOpen, "read from", 0);
    if (countWanted < 0 || (countWanted > 0 && buffer == nullptr)) {
        return fail(serial_error::BadArgument, "read from", 0);
    }
    const std::int64_t waitNs =
        static_cast<std::int64_t>(timeoutMs > 0 ? timeoutMs : 0) * 1'000'000;
    const std::int64_t deadlineNs = monotonicNs() + waitNs;
    while (countReceived < countWanted) {
        const ssize_t got = ::read(fd_, buffer + countReceived,
                                   static_cast<std::size_t>(countWanted - countReceived));
        if (got > 0) {
            countReceived += static_cast<int>(got);
            awaitLineTime(countWanted - countReceived, baudRate_, deadlineNs);
            continue;
        }
        if (got == 0) return fail(serial_error::PortVanished, "read from", 0);
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return failIo("read from", errno);
        const int waited = waitFor(POLLIN, deadlineNs, "read from");
        // A short count with result 0 is a time-out; the caller judges the shortfall.
        if (waited == TimedOut) return 0;
        if (waited != 0) return waited;
    }
    return 0;
}

int PosixSerialPort::write(const char* buffer, int& count, int& countWritten) {
    countWritten = 0;
    if (fd_ < 0) return fail(serial_error::NotOpen, "write to", 0);
    if (count < 0 || (count > 0 && buffer == nullptr)) {
        return fail(serial_error::BadArgument, "write to", 0);
    }
    // Ten bit times per byte at the line's rate, plus a margin for a slow adapter.
    const std::int64_t lineMs = static_cast<std::int64_t>(count) * 10 * 1000 / baudRate_;
    const std::int64_t deadlineNs = monotonicNs() + (lineMs + WriteMarginMs) * 1'000'000;
    while (countWritten < count) {
        const ssize_t put =
            ::write(fd_, buffer + countWritten, static_cast<std::size_t>(count - countWritten));
        if (put > 0) {
            countWritten += static_cast<int>(put);
            continue;
        }
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return failIo("write to", errno);
        const int waited = waitFor(POLLOUT, deadlineNs, "write to");
        if (waited == TimedOut) return fail(serial_error::WriteStalled, "write to", 0);
        if (waited != 0) return waited;
    }
    return 0;
}

}  // namespace tolvane::host
