// A settings file that loads, and what in it is still not read as meant.
#include "host/settings_warnings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace tolvane::host {
namespace {

namespace fs = std::filesystem;

// Each test works in a new folder of its own, so no settings file is left over from another test.
// warningsOf takes its text through the disk and a real SettingsFile.
class SettingsWarnings : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the folder name over the six X in place, so this must be a writable array
        // and not a pointer to a literal.
        char name[] = "/tmp/tolvane-warnings-XXXXXX";
        ASSERT_NE(nullptr, ::mkdtemp(name));
        folder = name;
        path = (folder / "settings.ini").string();
    }
    void TearDown() override { fs::remove_all(folder); }
    std::vector<std::string> warningsOf(const std::string& text) {
        // The stream is a temporary and closes at the semicolon, so the whole text is written
        // before SettingsFile gets the path.
        std::ofstream(path, std::ios::binary) << text;
        SettingsFile file(path, nullptr);
        EXPECT_EQ(file.damage(), "");
        return settingsWarnings(file);
    }
    fs::path folder;
    std::string path;
};

TEST_F(SettingsWarnings, NameTheLineAndWhatBecomesOfIt) {
    const struct {
        const char* text;
        std::vector<std::string> warnings;  // after the path
    } cases[] = {
        {"[Tolvane]\nPortName=/dev/ttyUSB0\n[Site]\nLatitude=45.5\nLongitude=-71.25\n", {}},
        {"[Site]\n\n; here\nLatitude=45,5\nLongitude=7\n",
         {" line 4: Latitude \"45,5\" is not a number of degrees; the site is not set"}},
        {"[Site]\nLatitude=north\nLongitude=7\n",
         {" line 2: Latitude \"north\" is not a number of degrees; the site is not set"}},
        {"[Site]\nLatitude=45\nLongitude=200\n",
         {" line 3: Longitude 200 is outside −180…+180; the site is not set"}},
        {"[Site]\nLatitude=100\nLongitude=7\n",
         {" line 2: Latitude 100 is outside −90…+90; the site is not set"}},
        {"[Site]\nLatitude=45\n", {" line 2: Latitude is set but Longitude is not; the site is not set"}},
        // A site forgotten by config unset is empty, and no warning.
        {"[Site]\nLatitude=\nLongitude=\n", {}},
        {"[tolvane]\nPortName=/dev/ttyUSB0\n",
         {" line 1: section [tolvane] is not read: section names are case-sensitive ([Tolvane])"}},
        {"PortName=/dev/ttyUSB0\nColour=red\n[Tolvane]\n",
         {" line 1: PortName is outside any section and is not read (it belongs under [Tolvane])",
          " line 2: Colour is outside any section and is not read (keys go under a [section])"}},
        {"[Tolvane]\nSetDateTimeData=yes\n",
         {" line 2: SetDateTimeData \"yes\" is not a whole number; the time and site are not "
          "pushed at link"}},
    };
    for (const auto& c : cases) {
        // The folder name differs on each run, so the table holds only what follows the path, with
        // its leading space.
        std::vector<std::string> expected;
        for (const std::string& warning : c.warnings) expected.push_back(path + warning);
        EXPECT_EQ(warningsOf(c.text), expected) << c.text;
    }
}

}  // namespace
}  // namespace tolvane::host
