/*
 * Runs a serial line through blocking Win32 calls on one handle, where a null handle_ means
 * closed. Opening saves the line settings it finds before applying its own, and both close and a
 * failed open put them back before the handle goes. Reads and writes share one set of driver
 * time-outs, set through readWithin and remembered so that an unchanged value costs no system
 * call. Failures pass through fail, which records the sentence for lastError and hands back the
 * code, so a method can return it directly.
 */
#include "host/windows/windows_serial_port.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>

#include "host/serial_errors.h"
#include "host/serial_line_options.h"
#include "host/windows/windows_text.h"

namespace tolvane::host {
namespace {

// Allowance beyond the line's own transmission time before a write gives up.
constexpr std::int64_t WriteMarginMs = 2000;

// A wait that ends this much before its time, with nothing read, was ended by the driver.
constexpr std::int64_t EarlyMs = 20;

// A speed outside this list is refused before the line's settings are read or changed.
constexpr int BaudRates[] = {9600, 19200, 38400, 57600, 115200, 230400};

// One row of the tables below. The same system error can mean different things in each:
// ERROR_ACCESS_DENIED is Busy while opening, but PortVanished once the port is open.
struct ErrorCode {
    DWORD systemError;
    int code;
};

// How open's failures read to a person. Windows says "access denied" for a port another
// program holds.
constexpr ErrorCode openErrors[] = {
    {ERROR_FILE_NOT_FOUND, serial_error::NoSuchDevice},
    {ERROR_PATH_NOT_FOUND, serial_error::NoSuchDevice},
    {ERROR_INVALID_NAME, serial_error::NoSuchDevice},
    {ERROR_BAD_NETPATH, serial_error::NoSuchDevice},
    {ERROR_DEV_NOT_EXIST, serial_error::NoSuchDevice},
    {ERROR_ACCESS_DENIED, serial_error::Busy},
    {ERROR_SHARING_VIOLATION, serial_error::Busy},
    {ERROR_INVALID_FUNCTION, serial_error::NotATerminal},
    {ERROR_NOT_SUPPORTED, serial_error::NotATerminal},
};

// Once open, these mean the port is gone: a pulled adapter, a closed peer.
constexpr ErrorCode ioErrors[] = {
    {ERROR_ACCESS_DENIED, serial_error::PortVanished},
    {ERROR_BAD_COMMAND, serial_error::PortVanished},
    {ERROR_NOT_READY, serial_error::PortVanished},
    {ERROR_GEN_FAILURE, serial_error::PortVanished},
    {ERROR_DEVICE_REMOVED, serial_error::PortVanished},
    {ERROR_DEVICE_NOT_CONNECTED, serial_error::PortVanished},
    {ERROR_DEV_NOT_EXIST, serial_error::PortVanished},
    {ERROR_FILE_NOT_FOUND, serial_error::PortVanished},
    {ERROR_OPERATION_ABORTED, serial_error::PortVanished},
    {ERROR_BROKEN_PIPE, serial_error::PortVanished},
    {ERROR_HANDLE_EOF, serial_error::PortVanished},
    {ERROR_INVALID_HANDLE, serial_error::NotOpen},
};

template <std::size_t N>
int lookUp(const ErrorCode (&table)[N], DWORD systemError, int otherwise) {
    for (const auto& entry : table) {
        if (entry.systemError == systemError) return entry.code;
    }
    return otherwise;
}

// The steady clock keeps a read's deadline right when the system time is changed meanwhile.
std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

HANDLE handleOf(void* handle) { return static_cast<HANDLE>(handle); }

}  // namespace

std::string comPortPath(const std::string& portName) {
    std::string name = portName;
    if (!name.empty() && name.back() == ':') name.pop_back();
    // COM and one to three digits, in either case: "com12" and "COM3:" match, "COM" and "COM1234"
    // do not. A name that does not match goes back as given, with any colon it had.
    const bool comName = name.size() > 3 && name.size() <= 6 &&
                         std::equal(name.begin(), name.begin() + 3, "COM", [](char a, char b) {
                             return std::toupper(static_cast<unsigned char>(a)) == b;
                         }) &&
                         std::all_of(name.begin() + 3, name.end(),
                                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
    if (!comName) return portName;
    std::string upper = "COM" + name.substr(3);
    // Without the device prefix Windows opens only COM1 to COM9 by plain name; COM10 and above
    // need it.
    return "\\\\.\\" + upper;
}

WindowsSerialPort::~WindowsSerialPort() {
    if (handle_ != nullptr) close();
}

// A systemError of 0 means that Windows gave no reason, and the sentence then ends with the text
// for the code.
int WindowsSerialPort::fail(int code, const char* operation, unsigned long systemError) {
    lastError_ = std::string(operation) + " " + devicePath_ + ": " + serialErrorText(code);
    if (systemError != 0) lastError_ += " (" + windowsReason(systemError) + ")";
    return code;
}

// For calls on a port already open; an error not in ioErrors becomes IoError.
int WindowsSerialPort::failIo(const char* operation, unsigned long systemError) {
    return fail(lookUp(ioErrors, systemError, serial_error::IoError), operation, systemError);
}

int WindowsSerialPort::open(const char* portName, int& baudRate, int& parity,
                            const char* options) {
    // This comes before devicePath_ is set, so a refused second open leaves the name of the port
    // in use unchanged.
    if (handle_ != nullptr) return fail(serial_error::AlreadyOpen, "open", 0);
    devicePath_ = portName != nullptr ? portName : "";
    if (devicePath_.empty()) return fail(serial_error::NoSuchDevice, "open", 0);
    if (parity != 0) return fail(serial_error::UnsupportedParity, "open", 0);
    // -1 stands for no wish about DTR: configureLine then keeps the setting it finds.
    int dtrControl = -1;
    if (!parseSerialOptions(options, dtrControl)) return fail(serial_error::UnsupportedOption, "open", 0);

    // No sharing: Windows keeps every other program out while it is open.
    const HANDLE handle = ::CreateFileW(wideFrom(comPortPath(devicePath_)).c_str(),
                                        GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD systemError = ::GetLastError();
        return fail(lookUp(openErrors, systemError, serial_error::IoError), "open", systemError);
    }
    // Stored before the line is configured, because configureLine and restoreLine work through
    // handle_. A failure below sets it back to null.
    handle_ = handle;
    // Time-outs remembered from an earlier opening may not hold for this one, and their write part
    // depends on the speed. Forgetting them makes the next read or write set them afresh.
    readTimeoutKnown_ = false;
    const int result = ::GetFileType(handle) != FILE_TYPE_CHAR
                           ? fail(serial_error::NotATerminal, "open", 0)
                           : configureLine(baudRate, dtrControl);
    if (result != 0) {
        // Does nothing when the failure came before the settings were saved, so one path serves
        // every failure here.
        restoreLine();
        ::CloseHandle(handle);
        handle_ = nullptr;
        return result;
    }
    // readWithin divides by this value. It is never zero there, since only a speed from BaudRates
    // gets this far.
    baudRate_ = baudRate;
    lastError_.clear();
    return 0;
}

int WindowsSerialPort::configureLine(int baudRate, int dtrControl) {
    if (std::find(std::begin(BaudRates), std::end(BaudRates), baudRate) == std::end(BaudRates))
        return fail(serial_error::UnsupportedBaud, "open", 0);

    DCB line{};
    line.DCBlength = sizeof line;
    if (!::GetCommState(handleOf(handle_), &line)) {
        // A file or console that is no serial port.
        return fail(serial_error::NotATerminal, "open", ::GetLastError());
    }
    // Taken before the first change below. The size of this string also tells restoreLine whether
    // there is anything to put back.
    foundLine_.assign(reinterpret_cast<const char*>(&line), sizeof line);
    // Raw bytes, 8 data bits, no parity, one stop bit, no flow control, modem lines ignored.
    line.BaudRate = static_cast<DWORD>(baudRate);
    line.ByteSize = 8;
    line.Parity = NOPARITY;
    line.StopBits = ONESTOPBIT;
    // Windows supports only binary mode and requires this to be set.
    line.fBinary = TRUE;
    line.fParity = FALSE;
    line.fOutxCtsFlow = FALSE;
    line.fOutxDsrFlow = FALSE;
    line.fDsrSensitivity = FALSE;
    line.fOutX = FALSE;
    line.fInX = FALSE;
    line.fErrorChar = FALSE;
    line.fNull = FALSE;
    // If this were on, a single framing or overrun error would make the driver refuse further
    // reads and writes until ClearCommError was called.
    line.fAbortOnError = FALSE;
    line.fRtsControl = RTS_CONTROL_ENABLE;
    if (dtrControl >= 0) line.fDtrControl = dtrControl == 1 ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
    if (!::SetCommState(handleOf(handle_), &line)) {
        const DWORD systemError = ::GetLastError();
        // A driver that refuses the speed answers with an invalid parameter.
        if (systemError == ERROR_INVALID_PARAMETER)
            return fail(serial_error::UnsupportedBaud, "open", systemError);
        return failIo("open", systemError);
    }
    // Check the speed and framing took effect.
    DCB applied{};
    applied.DCBlength = sizeof applied;
    if (!::GetCommState(handleOf(handle_), &applied)) return failIo("open", ::GetLastError());
    if (applied.BaudRate != static_cast<DWORD>(baudRate) || applied.ByteSize != 8 ||
        applied.Parity != NOPARITY || applied.StopBits != ONESTOPBIT) {
        return fail(serial_error::UnsupportedBaud, "open", 0);
    }
    // Whatever was queued before this opening is no part of the exchange about to begin.
    if (!::PurgeComm(handleOf(handle_), PURGE_RXCLEAR | PURGE_TXCLEAR))
        return failIo("open", ::GetLastError());
    return 0;
}

int WindowsSerialPort::close() {
    if (handle_ == nullptr) return fail(serial_error::NotOpen, "close", 0);
    restoreLine();
    ::CloseHandle(handleOf(handle_));
    handle_ = nullptr;
    return 0;
}

// A port that was no mount's line is left as found.
void WindowsSerialPort::restoreLine() {
    if (foundLine_.size() != sizeof(DCB)) return;
    DCB found{};
    std::memcpy(&found, foundLine_.data(), sizeof found);
    // Cleared so that the saved settings are put back only once for each opening.
    foundLine_.clear();
    ::SetCommState(handleOf(handle_), &found);
}

// Drops received bytes that nobody has read, so that a late answer to one command is not taken for
// the answer to the next. Output still waiting to be sent is left alone.
int WindowsSerialPort::preWrite() {
    if (handle_ == nullptr) return fail(serial_error::NotOpen, "flush input of", 0);
    DWORD errors = 0;
    ::ClearCommError(handleOf(handle_), &errors, nullptr);
    if (!::PurgeComm(handleOf(handle_), PURGE_RXCLEAR))
        return failIo("flush input of", ::GetLastError());
    return 0;
}

// Blocks until the driver has sent what was written.
int WindowsSerialPort::postWrite() {
    if (handle_ == nullptr) return fail(serial_error::NotOpen, "drain", 0);
    if (!::FlushFileBuffers(handleOf(handle_))) return failIo("drain", ::GetLastError());
    return 0;
}

// Reads and writes take their time-outs from the same structure, so this sets both. Comparing only
// the read time is enough, because the speed behind the write time stays fixed while the port is
// open.
bool WindowsSerialPort::readWithin(unsigned long ms) {
    if (readTimeoutKnown_ && readTimeoutSet_ == ms) return true;
    COMMTIMEOUTS timeouts{};
    // Bytes already there at once; else the first to arrive within ms, and those with it.
    // 0 ms: only what is there.
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = ms > 0 ? MAXDWORD : 0;
    timeouts.ReadTotalTimeoutConstant = ms;
    // Ten bit times per byte at the line's rate, plus a margin for a slow adapter.
    timeouts.WriteTotalTimeoutMultiplier = static_cast<DWORD>(10 * 1000 / baudRate_ + 1);
    timeouts.WriteTotalTimeoutConstant = static_cast<DWORD>(WriteMarginMs);
    if (!::SetCommTimeouts(handleOf(handle_), &timeouts)) return false;
    // Remembered only after the system accepted it, so a failed attempt is made again next time.
    readTimeoutSet_ = ms;
    readTimeoutKnown_ = true;
    return true;
}

int WindowsSerialPort::read(char* buffer, int countWanted, int& countReceived, int& timeoutMs) {
    countReceived = 0;
    if (handle_ == nullptr) return fail(serial_error::NotOpen, "read from", 0);
    if (countWanted < 0 || (countWanted > 0 && buffer == nullptr)) {
        return fail(serial_error::BadArgument, "read from", 0);
    }
    // One deadline covers the whole read, not each byte. With 500 ms allowed and 4 of 10 bytes in
    // after 100 ms, the next wait is at most 400 ms. A zero or negative time-out collects only
    // what is already there.
    const std::int64_t deadline = nowMs() + (timeoutMs > 0 ? timeoutMs : 0);
    while (countReceived < countWanted) {
        const std::int64_t left = std::max<std::int64_t>(deadline - nowMs(), 0);
        // Capped at MAXDWORD - 1 because the driver's "wait for the first byte" mode needs a
        // constant below MAXDWORD.
        if (!readWithin(static_cast<unsigned long>(std::min<std::int64_t>(left, MAXDWORD - 1))))
            return failIo("read from", ::GetLastError());
        DWORD got = 0;
        if (!::ReadFile(handleOf(handle_), buffer + countReceived,
                        static_cast<DWORD>(countWanted - countReceived), &got, nullptr)) {
            return failIo("read from", ::GetLastError());
        }
        countReceived += static_cast<int>(got);
        // A short count with result 0 is a time-out; the caller judges the shortfall.
        if (got == 0 && left == 0) return 0;
        // With a 500 ms time-out, an empty return after 300 ms is early (320 < 500) and is looked
        // into. One after 490 ms is not (510), and the loop simply waits out the rest.
        if (got == 0 && nowMs() + EarlyMs < deadline) {
            // Nothing, early: the port's driver ended the wait, as for a hang-up.
            DWORD errors = 0;
            COMSTAT state{};
            if (!::ClearCommError(handleOf(handle_), &errors, &state))
                return failIo("read from", ::GetLastError());
            // Bytes in the queue arrived just after the wait ended, so the loop goes on and reads
            // them. Only an empty queue means the port is gone.
            if (state.cbInQue == 0) return fail(serial_error::PortVanished, "read from", 0);
        }
    }
    return 0;
}

int WindowsSerialPort::write(const char* buffer, int& count, int& countWritten) {
    countWritten = 0;
    if (handle_ == nullptr) return fail(serial_error::NotOpen, "write to", 0);
    if (count < 0 || (count > 0 && buffer == nullptr)) {
        return fail(serial_error::BadArgument, "write to", 0);
    }
    if (count == 0) return 0;
    // The write limit has to be in place before the first write, even if no read came before.
    // Passing the remembered read time leaves the time-outs as they are when they are already set.
    if (!readWithin(readTimeoutKnown_ ? readTimeoutSet_ : 0))
        return failIo("write to", ::GetLastError());
    DWORD put = 0;
    if (!::WriteFile(handleOf(handle_), buffer, static_cast<DWORD>(count), &put, nullptr))
        return failIo("write to", ::GetLastError());
    countWritten = static_cast<int>(put);
    // A write that times out still succeeds for WriteFile, and only the short count shows it.
    if (countWritten < count) return fail(serial_error::WriteStalled, "write to", 0);
    return 0;
}

}  // namespace tolvane::host
