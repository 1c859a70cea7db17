// The serial devices listed by `tolvane ports`, found in a folder laid out like /dev.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tools/tolvane/serial_devices.h"

namespace tolvane::cli {
namespace {

namespace fs = std::filesystem;

TEST(SerialDevices, ListsAdaptersWithTheirStableNames) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    const fs::path dev = fs::temp_directory_path() / ("tolvane-dev-" + std::to_string(::getpid()));
    fs::create_directories(dev / "serial" / "by-id");
    // ttyS0 and null are there to be left out of the list.
    for (const char* name : {"ttyUSB0", "ttyUSB1", "ttyACM0", "ttyS0", "null"})
        std::ofstream(dev / name);
    // The target is relative to by-id, so two steps up lead back to ttyUSB1 in the test folder.
    fs::create_symlink("../../ttyUSB1", dev / "serial" / "by-id" / "usb-Mount_Cable-if00-port0");
    // A link to nothing must neither be listed nor stop the search.
    fs::create_symlink("../../gone", dev / "serial" / "by-id" / "usb-Dangling");

    const std::vector<SerialDevice> found = serialDevices(dev.string());
    // Removed before the checks, because a failed ASSERT leaves the test at once.
    fs::remove_all(dev);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].path, (dev / "ttyACM0").string());
    EXPECT_EQ(found[1].path, (dev / "ttyUSB0").string());
    EXPECT_EQ(found[1].byId, "");
    EXPECT_EQ(found[2].path, (dev / "ttyUSB1").string());
    EXPECT_EQ(found[2].byId, (dev / "serial" / "by-id" / "usb-Mount_Cable-if00-port0").string());
}

TEST(SerialDevices, AFolderWithoutDevicesListsNone) {
    EXPECT_TRUE(serialDevices("/nonexistent-folder").empty());
}

}  // namespace
}  // namespace tolvane::cli
