// Values laid over the settings file for one run: read first, never saved.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "host/settings_file.h"
#include "tools/tolvane/layered_settings.h"

namespace tolvane::cli {
namespace {

// Each test works on its own folder under /tmp with a fresh settings.ini, so no test sees what
// another wrote.
class LayeredSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the six X characters in place, so this has to be a writable array.
        char folder[] = "/tmp/tolvane-layered-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        folder_ = folder;
        path_ = folder_ + "/settings.ini";
        std::ofstream(path_) << "[Tolvane]\nPortName=/dev/ttyUSB3\nSetDateTimeData=0\n";
    }
    void TearDown() override {
        // The file goes first because rmdir removes only an empty folder.
        std::remove(path_.c_str());
        ::rmdir(folder_.c_str());
    }
    std::string fileText() const {
        std::ifstream file(path_);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    std::string folder_;
    std::string path_;
};

TEST_F(LayeredSettingsTest, LaidValuesAreReadFirstAndNeverWritten) {
    const std::string before = fileText();
    {
        // The inner scope destroys the settings before the file is compared, so a save made on
        // destruction would be caught too.
        LayeredSettings settings(std::make_unique<host::SettingsFile>(path_));
        settings.layInt("Tolvane", "SetDateTimeData", 1);
        settings.layText("Tolvane", "PortName", "/dev/pts/9");
        // The file and this default both say 0, so a 1 can only be the laid value.
        int off = 0;
        EXPECT_EQ(settings.readInt("Tolvane", "SetDateTimeData", off), 1);
        // One buffer is both the default and the destination, so a read has to work when the two
        // are the same memory.
        char port[1000] = "COM1";
        EXPECT_EQ(settings.readText("Tolvane", "PortName", port, port, sizeof port), 0);
        EXPECT_STREQ(port, "/dev/pts/9");
        // This key is neither laid nor in the file, so the caller's fallback comes back.
        int fallback = 7;
        EXPECT_EQ(settings.readInt("Tolvane", "Other", fallback), 7);
    }
    EXPECT_EQ(fileText(), before);
}

TEST_F(LayeredSettingsTest, AWriteGoesToTheFileAndReplacesTheLaidValue) {
    LayeredSettings settings(std::make_unique<host::SettingsFile>(path_));
    settings.layInt("Tolvane", "SetDateTimeData", 1);
    int off = 0;
    EXPECT_EQ(settings.writeInt("Tolvane", "SetDateTimeData", off), 0);
    // The fallback 5, the laid 1 and the written 0 all differ, so the result tells which of them
    // was read.
    int fallback = 5;
    EXPECT_EQ(settings.readInt("Tolvane", "SetDateTimeData", fallback), 0);
    EXPECT_NE(fileText().find("SetDateTimeData=0"), std::string::npos);
}

TEST_F(LayeredSettingsTest, ALaidTextIsCutToTheBufferAndSaysSo) {
    LayeredSettings settings(std::make_unique<host::SettingsFile>(path_));
    settings.layText("Tolvane", "PortName", "/dev/pts/12");
    // Six bytes hold five characters and the closing null, so "/dev/pts/12" becomes "/dev/" and
    // the nonzero result reports the cut.
    char port[6] = {};
    EXPECT_NE(settings.readText("Tolvane", "PortName", "", port, sizeof port), 0);
    EXPECT_STREQ(port, "/dev/");
}

}  // namespace
}  // namespace tolvane::cli
