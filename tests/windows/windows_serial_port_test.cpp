/*
 * Checks how the serial port turns a COM name into a device path, how it refuses what it cannot
 * open, and what its calls return while it is closed. The refusals are driven through open with an
 * absent port, an ordinary file and the NUL device, so no serial hardware is needed. Both the
 * error code and the wording of lastError are compared.
 */
#include "host/windows/windows_serial_port.h"

#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "host/serial_errors.h"

namespace tolvane::host {
namespace {

// A name counts as a COM port only when nothing but digits, and perhaps one closing colon, follow
// COM: "com3" and "COM3:" both become the path of COM3, while "COM3a" and a bare "COM" stay
// untouched. A path that already has the prefix does not get it twice.
TEST(ComPortPath, ComNamesTakeTheDevicePrefixOtherNamesStayAsGiven) {
    const struct {
        const char* given;
        const char* path;
    } cases[] = {
        {"COM3", "\\\\.\\COM3"},     {"com3", "\\\\.\\COM3"},     {"COM3:", "\\\\.\\COM3"},
        {"COM10", "\\\\.\\COM10"},   {"COM256", "\\\\.\\COM256"}, {"\\\\.\\COM3", "\\\\.\\COM3"},
        {"COM", "COM"},              {"COMX", "COMX"},            {"COM3a", "COM3a"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.path, comPortPath(c.given)) << c.given;
}

// An ordinary file that exists for the length of one test, as something that can be opened but is
// no serial port.
class TempFile : public ::testing::Test {
protected:
    void SetUp() override {
        char folder[MAX_PATH];
        ASSERT_GT(::GetTempPathA(MAX_PATH, folder), 0u);
        char name[MAX_PATH];
        // With 0 as its number GetTempFileNameA picks an unused name and also creates the file, so
        // the path exists when the test opens it.
        ASSERT_NE(0u, ::GetTempFileNameA(folder, "tlv", 0, name));
        path = name;
    }
    void TearDown() override { ::DeleteFileA(path.c_str()); }
    std::string path;
};

using WindowsSerialPortOpen = TempFile;

// Each refusal of open, in the port's words after the port as it was named.
TEST_F(WindowsSerialPortOpen, RefusesWhatIsNoSerialPortInItsOwnWords) {
    // COM200 is taken to be absent. With a parity or an option that is not supported the same name
    // must give that refusal instead of NoSuchDevice, which fixes the order: the settings are
    // judged before the device is looked for.
    const struct {
        std::string port;
        int parity;
        const char* options;
        int code;
        std::string words;
    } cases[] = {
        {"COM200", 0, "", serial_error::NoSuchDevice, "open COM200: the serial device does not exist"},
        {"", 0, "", serial_error::NoSuchDevice, "does not exist"},
        {path, 0, "", serial_error::NotATerminal, "is not a serial device"},
        // A character device that takes no line settings.
        {"NUL", 0, "", serial_error::NotATerminal, "open NUL: the path is not a serial device"},
        {"COM200", 1, "", serial_error::UnsupportedParity, "takes no parity but none"},
        {"COM200", 0, "-RTS_CONTROL 1", serial_error::UnsupportedOption, "not understood"},
    };
    for (const auto& c : cases) {
        // A new port for each case, so lastError cannot hold words left by the case before.
        WindowsSerialPort port;
        int baud = 9600;
        int parity = c.parity;
        EXPECT_EQ(c.code, port.open(c.port.c_str(), baud, parity, c.options)) << c.port;
        // Only a part of the text is looked for, since the full message also names the port, and
        // the temporary file's path differs from run to run.
        EXPECT_NE(std::string::npos, port.lastError().find(c.words)) << port.lastError();
        EXPECT_FALSE(port.isOpen());
    }
}

TEST(WindowsSerialPort, EveryCallOnAClosedPortIsNotOpen) {
    WindowsSerialPort port;
    char buffer[4];
    // The counts start at -1 so that the 0 expected below shows that the failed call set them
    // itself.
    int received = -1;
    int timeout = 10;
    int count = 1;
    int written = -1;
    EXPECT_EQ(serial_error::NotOpen, port.read(buffer, 1, received, timeout));
    EXPECT_EQ(0, received);
    EXPECT_EQ(serial_error::NotOpen, port.write("x", count, written));
    EXPECT_EQ(0, written);
    EXPECT_EQ(serial_error::NotOpen, port.preWrite());
    EXPECT_EQ(serial_error::NotOpen, port.postWrite());
    EXPECT_EQ(serial_error::NotOpen, port.close());
}

}  // namespace
}  // namespace tolvane::host
