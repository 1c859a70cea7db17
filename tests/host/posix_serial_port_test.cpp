/*
 * Runs PosixSerialPort against a pseudo-terminal, with the test playing the device on the master
 * side and the port opening the slave by its path. Small helpers turn the port's in-out arguments
 * into plain results, and a fixture opens the port before each test that needs a working link.
 * From there the tests follow bytes both ways, read the line settings back from the master, time
 * reads against their deadlines, hang up the far end and try opens that must be refused. The last
 * tests need no port: they check the error codes and their sentences.
 */
#include "host/posix_serial_port.h"

#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include "host/serial_errors.h"
#include "pseudo_terminal.h"

namespace tolvane::host {
namespace {

using testing::PseudoTerminal;
using Clock = std::chrono::steady_clock;

// open() takes baud and parity by non-const reference, so the by-value parameters here give it
// something to bind to, and whatever it writes back is dropped.
int openPort(PosixSerialPort& port, const std::string& path, int baud = 115200,
             const char* options = "-DTR_CONTROL 1", int parity = 0) {
    return port.open(path.c_str(), baud, parity, options);
}

int writeText(PosixSerialPort& port, const std::string& bytes) {
    int count = static_cast<int>(bytes.size());
    int written = -1;
    const int result = port.write(bytes.data(), count, written);
    // On success every byte counted must have been written. On failure written is compared with
    // itself, which holds whatever its value, so the caller alone judges a failed write.
    EXPECT_EQ(result == 0 ? count : written, written);
    return result;
}

struct ReadOutcome {
    int result;
    std::string bytes;
};

// Asks for count bytes and cuts the buffer to what came: with count 5 and "12" arriving, received
// is 2 and bytes is "12". A negative received is cut to an empty string, as resize() would take it
// for a huge size.
ReadOutcome readText(PosixSerialPort& port, int count, int timeoutMs) {
    std::string buffer(static_cast<std::size_t>(count), '\0');
    int received = -1;
    const int result = port.read(buffer.data(), count, received, timeoutMs);
    buffer.resize(static_cast<std::size_t>(received < 0 ? 0 : received));
    return {result, buffer};
}

using namespace std::chrono_literals;

long long msSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

class SerialPortOnPty : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can rely on an open
    // port.
    void SetUp() override { ASSERT_EQ(0, openPort(port, pty.devicePath())); }

    // Declared before port, so it is destroyed after it: the port goes while its master still
    // exists.
    PseudoTerminal pty;
    PosixSerialPort port;
};

// Every byte value passes untranslated: no echo, no CR/LF mapping, no XON/XOFF.
TEST_F(SerialPortOnPty, PassesExactBytesBothWays) {
    // The explicit lengths matter: a plain literal holding \x00 would end at that byte. 0x11 and
    // 0x13 are XON and XOFF, which software flow control would swallow, and 0xff shows that the
    // eighth bit survives.
    const std::string cases[] = {
        ":GLS#",
        std::string("\r\n\n\r", 4),
        std::string("\x00\x11\x13\x7f\xff#", 6),
        "+12345678-0987654#",
    };
    for (const auto& bytes : cases) {
        ASSERT_EQ(0, writeText(port, bytes));
        EXPECT_EQ(0, port.postWrite());
        EXPECT_EQ(bytes, pty.receive(bytes.size(), 1000));

        pty.send(bytes);
        const auto got = readText(port, static_cast<int>(bytes.size()), 1000);
        EXPECT_EQ(0, got.result);
        EXPECT_EQ(bytes, got.bytes);
    }
    // An echo of an earlier case would already have spoilt the next receive; this catches an echo
    // of the last one.
    EXPECT_EQ("", pty.receive(1, 20)) << "the port echoed input";
}

TEST_F(SerialPortOnPty, SetsRawEightNoneOneAtTheBaudAsked) {
    termios line{};
    // On Linux the master reports the settings the slave was given, so the port's own descriptor
    // is not needed.
    ASSERT_EQ(0, ::tcgetattr(pty.masterFd(), &line));
    EXPECT_EQ(B115200, ::cfgetospeed(&line));
    EXPECT_EQ(static_cast<tcflag_t>(CS8), line.c_cflag & CSIZE);
    EXPECT_EQ(0u, line.c_cflag & (PARENB | CSTOPB | CRTSCTS));
    EXPECT_EQ(0u, line.c_lflag & (ICANON | ECHO | ISIG));
    // ICRNL and INLCR would swap CR and LF on input, and ISTRIP would clear the eighth bit.
    EXPECT_EQ(0u, line.c_iflag & (IXON | IXOFF | ICRNL | INLCR | ISTRIP));
    EXPECT_EQ(0u, line.c_oflag & OPOST);
}

TEST_F(SerialPortOnPty, ReadReturnsAtTheDeadlineWithWhatArrived) {
    pty.send("12");
    const auto start = Clock::now();
    const auto got = readText(port, 5, 50);
    const auto elapsed = msSince(start);
    EXPECT_EQ(0, got.result) << "a time-out is not an I/O error";
    EXPECT_EQ("12", got.bytes);
    // Two of five bytes are there from the start, so only the deadline can end this read: it must
    // use its full 50 ms and still return 0. The upper bound is loose to allow for a busy machine.
    EXPECT_GE(elapsed, 50);
    EXPECT_LT(elapsed, 1000);
}

TEST_F(SerialPortOnPty, ReadCollectsBytesArrivingInPieces) {
    // The reader may start before or after the sends; either way the pieces of 1, 2 and 3 bytes
    // must come back from one read.
    auto reader = std::async(std::launch::async, [this] { return readText(port, 6, 5000); });
    pty.send("0");
    pty.send("12");
    pty.send("345");
    const auto got = reader.get();
    EXPECT_EQ(0, got.result);
    EXPECT_EQ("012345", got.bytes);
}

// A reply paced at the line's speed, as a mount sends it: the reader wakes a few
// times for all of it, not once a byte (the cost of a night's polls).
TEST(SerialPort, AReplyArrivingByteByByteWakesTheReaderAFewTimes) {
    PseudoTerminal pty;
    PosixSerialPort port;
    ASSERT_EQ(0, openPort(port, pty.devicePath(), 9600));
    const std::string reply = "+12345678-0987654321#";
    auto reader = std::async(std::launch::async, [&port, &reply] {
        // RUSAGE_THREAD covers the calling thread only, so both samples are taken inside the
        // reader and the sender's sleeps are not counted.
        rusage before{};
        ::getrusage(RUSAGE_THREAD, &before);
        const auto got = readText(port, static_cast<int>(reply.size()), 5000);
        rusage after{};
        ::getrusage(RUSAGE_THREAD, &after);
        // ru_nvcsw counts voluntary context switches, which here means the times the reader went
        // to sleep waiting for input.
        return std::make_pair(got.bytes, after.ru_nvcsw - before.ru_nvcsw);
    });
    // 1.04 ms a byte at 9600 baud.
    for (const char byte : reply) {
        pty.send(std::string(1, byte));
        // A byte with its start and stop bits is 10 bits, hence 10 / 9600 s. The sleep may run
        // longer but not shorter, so the bytes do not come faster than the line would bring them.
        std::this_thread::sleep_for(1040us);
    }
    const auto [bytes, wakes] = reader.get();
    EXPECT_EQ(reply, bytes);
    // The reply has 21 bytes, so at most 7 sleeps are allowed, where waking for each byte would
    // take about 21.
    EXPECT_LE(wakes, static_cast<long>(reply.size() / 3)) << "woke at each byte";
}

TEST_F(SerialPortOnPty, ReadOfZeroBytesOrZeroTimeOutDoesNotWait) {
    EXPECT_EQ(0, readText(port, 0, 1000).result);
    const auto start = Clock::now();
    // Nothing was sent, so a time-out of 0 has to give an empty success at once.
    const auto got = readText(port, 3, 0);
    EXPECT_EQ(0, got.result);
    EXPECT_EQ("", got.bytes);
    EXPECT_LT(msSince(start), 500);
}

TEST_F(SerialPortOnPty, PreWriteDropsUnreadInput) {
    pty.send("STALE#");
    // Once the first byte is readable the whole chunk sits in the port's input queue.
    ASSERT_EQ("S", readText(port, 1, 1000).bytes);
    // "TALE#" is still queued here. Were it not dropped, the next read would return "T" instead of
    // "1".
    EXPECT_EQ(0, port.preWrite());
    pty.send("1");
    EXPECT_EQ("1", readText(port, 1, 1000).bytes);
    EXPECT_EQ("", readText(port, 1, 20).bytes);
}

// The far end closing is what a pulled USB adapter looks like: errors, never a hang.
TEST_F(SerialPortOnPty, VanishedPeerEndsAReadWithAnError) {
    pty.send("12");
    const auto start = Clock::now();
    // Only two of the five bytes exist, so the read cannot complete and the hang-up has to end it.
    auto reader = std::async(std::launch::async, [this] { return readText(port, 5, 10000); });
    pty.hangUp();
    // Half the read's own 10 s time-out, so a read that merely timed out cannot pass for one that
    // noticed the hang-up.
    ASSERT_EQ(std::future_status::ready, reader.wait_for(std::chrono::seconds(5)));
    EXPECT_EQ(serial_error::PortVanished, reader.get().result);
    EXPECT_LT(msSince(start), 5000);

    // The failure does not close the port: later calls must report the loss rather than NotOpen,
    // and close() still returns 0.
    EXPECT_EQ(serial_error::PortVanished, writeText(port, ":GLS#"));
    EXPECT_NE(0, port.postWrite());
    EXPECT_NE(0, port.preWrite());
    EXPECT_EQ(serial_error::PortVanished, readText(port, 1, 10000).result);
    EXPECT_NE(std::string::npos, port.lastError().find(pty.devicePath()));
    EXPECT_EQ(0, port.close());
}

TEST_F(SerialPortOnPty, SecondOpenOfTheSameDeviceIsBusy) {
    PosixSerialPort other;
    EXPECT_EQ(serial_error::Busy, openPort(other, pty.devicePath()));
    // The same device gives two answers: Busy to another port object, AlreadyOpen to the one that
    // holds it. After close() the other object gets it.
    EXPECT_EQ(serial_error::AlreadyOpen, openPort(port, pty.devicePath()));
    ASSERT_EQ(0, port.close());
    EXPECT_EQ(0, openPort(other, pty.devicePath()));
}

TEST(SerialPort, OpensAtEverySupportedBaudRate) {
    // Only the first element names std::pair; it fixes the type, so the rest can be plain braces.
    for (const auto& [baud, speed] : {std::pair{9600, B9600},
                                      {19200, B19200},
                                      {38400, B38400},
                                      {57600, B57600},
                                      {115200, B115200},
                                      {230400, B230400}}) {
        PseudoTerminal pty;
        PosixSerialPort port;
        ASSERT_EQ(0, openPort(port, pty.devicePath(), baud)) << baud;
        termios line{};
        ASSERT_EQ(0, ::tcgetattr(pty.masterFd(), &line));
        EXPECT_EQ(speed, ::cfgetospeed(&line)) << baud;
    }
}

TEST(SerialPort, RefusesWhatItCannotOpen) {
    PseudoTerminal pty;
    char fileName[] = "/tmp/tolvane-not-a-tty-XXXXXX";
    // mkstemp() fills in the X's, so the name must be a writable array. The file stays after
    // close() and serves as the plain file below.
    const int file = ::mkstemp(fileName);
    ASSERT_GE(file, 0);
    ::close(file);

    struct Case {
        const char* what;
        std::string path;
        int baud;
        int parity;
        const char* options;
        int expected;
    };
    const Case cases[] = {
        {"missing device", "/dev/tolvane-no-such-port", 115200, 0, "-DTR_CONTROL 1",
         serial_error::NoSuchDevice},
        {"empty name", "", 115200, 0, "", serial_error::NoSuchDevice},
        {"plain file", fileName, 115200, 0, "", serial_error::NotATerminal},
        {"directory", "/tmp", 115200, 0, "", serial_error::NotATerminal},
        {"odd baud", pty.devicePath(), 12345, 0, "", serial_error::UnsupportedBaud},
        {"zero baud", pty.devicePath(), 0, 0, "", serial_error::UnsupportedBaud},
        {"parity", pty.devicePath(), 115200, 1, "", serial_error::UnsupportedParity},
        {"DTR mode 2", pty.devicePath(), 115200, 0, "-DTR_CONTROL 2",
         serial_error::UnsupportedOption},
        {"DTR no value", pty.devicePath(), 115200, 0, "-DTR_CONTROL",
         serial_error::UnsupportedOption},
        {"other option", pty.devicePath(), 115200, 0, "-RTS_CONTROL 1",
         serial_error::UnsupportedOption},
    };
    for (const auto& c : cases) {
        // A new port for each case, so lastError() can only come from this open.
        PosixSerialPort port;
        EXPECT_EQ(c.expected, openPort(port, c.path, c.baud, c.options, c.parity)) << c.what;
        EXPECT_FALSE(port.isOpen()) << c.what;
        // serialErrorText() gets no device here, so lastError() must contain the general sentence
        // for the code.
        EXPECT_NE(std::string::npos, port.lastError().find(serialErrorText(c.expected))) << c.what;
    }
    ::unlink(fileName);

    // A refused open leaves the device free.
    PosixSerialPort port;
    // Six cases above were refused on this same device. Had one of them kept it, this open would
    // be Busy. DTR mode 0 is accepted, unlike mode 2.
    EXPECT_EQ(0, openPort(port, pty.devicePath(), 9600, "-DTR_CONTROL 0"));
}

TEST(SerialPort, EveryOperationOnAClosedPortIsAnError) {
    PosixSerialPort port;
    char buffer[8] = {};
    int count = 3;
    // Starts at -1, so the 0 after the refused read shows that the call sets it.
    int done = -1;
    int timeoutMs = 1000;
    EXPECT_EQ(serial_error::NotOpen, port.read(buffer, 3, done, timeoutMs));
    EXPECT_EQ(0, done);
    EXPECT_EQ(serial_error::NotOpen, port.write("abc", count, done));
    EXPECT_EQ(0, done);
    EXPECT_EQ(serial_error::NotOpen, port.preWrite());
    EXPECT_EQ(serial_error::NotOpen, port.postWrite());
    EXPECT_EQ(serial_error::NotOpen, port.close());
}

TEST(SerialErrors, EveryCodeHasItsOwnSentenceApartFromTheDriversCodes) {
    // These must stay outside the serial range, or isSerialError() could not tell the two kinds of
    // code apart.
    const int driverCodes[] = {0, 1, 3, 203, 206, 211, 212, 215, 218};
    for (int code : driverCodes) EXPECT_FALSE(isSerialError(code)) << code;
    std::string seen;
    // Walks every number between the two ends, so the codes must have no gaps, and a code added
    // past WriteStalled is not tested until this bound moves.
    for (int code = serial_error::NotOpen; code <= serial_error::WriteStalled; ++code) {
        ASSERT_TRUE(isSerialError(code)) << code;
        const std::string text = serialErrorText(code);
        // The bars mark whole sentences, so one that is merely part of another does not count as a
        // duplicate.
        EXPECT_EQ(std::string::npos, seen.find("|" + text + "|")) << text;
        seen += "|" + text + "|";
    }
    EXPECT_EQ("unknown serial port error", serialErrorText(206));
}

TEST(SerialErrors, NameTheDeviceWhenGivenIt) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {serial_error::NoSuchDevice, "the serial device /dev/ttyUSB0 does not exist"},
        {serial_error::PermissionDenied,
         "permission denied on the serial device /dev/ttyUSB0: join the dialout group (sudo "
         "usermod -aG dialout $USER) and log in again"},
        {serial_error::NotATerminal, "/dev/ttyUSB0 is not a serial device"},
        {serial_error::PortVanished,
         "the serial device /dev/ttyUSB0 went away (unplugged, or closed by the other end)"},
    };
    for (const auto& c : cases) EXPECT_EQ(serialErrorText(c.code, "/dev/ttyUSB0"), c.text);
    // With no device given, the sentence says "the path" where the name would stand.
    EXPECT_EQ(serialErrorText(serial_error::NotATerminal), "the path is not a serial device");
}

}  // namespace
}  // namespace tolvane::host
