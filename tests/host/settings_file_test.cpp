#include "host/settings_file.h"

#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "host/settings_errors.h"

namespace tolvane::host {
namespace {

namespace fs = std::filesystem;

// The longest text that fits one line after "PortName=".
constexpr std::size_t MaxText = 198 - 9;

std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void putFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string readBack(SettingsFile& settings, const char* section, const char* key) {
    char buffer[1000] = "unset";
    settings.readText(section, key, buffer, buffer, sizeof buffer);
    return buffer;
}

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/tolvane-settings-XXXXXX";
        ASSERT_NE(nullptr, ::mkdtemp(name));
        folder = name;
        path = folder / "settings.ini";
    }
    void TearDown() override { fs::remove_all(folder); }

    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder;
    fs::path path;
};

TEST_F(SettingsFileTest, IntegersAndTextsRoundTripAcrossSections) {
    {
        SettingsFile settings(path.string());
        int values[] = {1, 0, -1, INT_MAX, INT_MIN};
        EXPECT_EQ(0, settings.writeText("Tolvane", "PortName", "/dev/ttyUSB0"));
        EXPECT_EQ(0, settings.writeInt("Tolvane", "SetDateTimeData", values[0]));
        EXPECT_EQ(0, settings.writeText("Site", "Latitude", "59.3293"));
        EXPECT_EQ(0, settings.writeInt("Limits", "Zero", values[1]));
        EXPECT_EQ(0, settings.writeInt("Limits", "Minus", values[2]));
        EXPECT_EQ(0, settings.writeInt("Limits", "Max", values[3]));
        EXPECT_EQ(0, settings.writeInt("Limits", "Min", values[4]));
        EXPECT_EQ(0, settings.writeText("Tolvane", "PortName", "/dev/ttyACM0"));
    }
    EXPECT_EQ("[Tolvane]\nPortName=/dev/ttyACM0\nSetDateTimeData=1\n"
              "\n[Site]\nLatitude=59.3293\n"
              "\n[Limits]\nZero=0\nMinus=-1\nMax=2147483647\nMin=-2147483648\n",
              fileBytes(path));

    SettingsFile reread(path.string());
    int fallback = 7;
    EXPECT_EQ("/dev/ttyACM0", readBack(reread, "Tolvane", "PortName"));
    EXPECT_EQ(1, reread.readInt("Tolvane", "SetDateTimeData", fallback));
    EXPECT_EQ("59.3293", readBack(reread, "Site", "Latitude"));
    EXPECT_EQ(0, reread.readInt("Limits", "Zero", fallback));
    EXPECT_EQ(-1, reread.readInt("Limits", "Minus", fallback));
    EXPECT_EQ(INT_MAX, reread.readInt("Limits", "Max", fallback));
    EXPECT_EQ(INT_MIN, reread.readInt("Limits", "Min", fallback));
    // Names are matched exactly.
    EXPECT_EQ(7, reread.readInt("tolvane", "SetDateTimeData", fallback));
    EXPECT_EQ("unset", readBack(reread, "Site", "Longitude"));
}

TEST_F(SettingsFileTest, MissingFileGivesTheDefaultsWithoutAWarning) {
    ::testing::internal::CaptureStderr();
    SettingsFile settings((folder / "none" / "settings.ini").string());
    int fallback = 0;
    EXPECT_EQ(0, settings.readInt("Tolvane", "SetDateTimeData", fallback));
    char port[1000] = "COM1";
    EXPECT_EQ(0, settings.readText("Tolvane", "PortName", port, port, sizeof port));
    EXPECT_STREQ("COM1", port);
    EXPECT_EQ("", ::testing::internal::GetCapturedStderr());
    EXPECT_EQ("", settings.loadProblem());
    EXPECT_FALSE(fs::exists(folder / "none")) << "reading must not create anything";
}

TEST_F(SettingsFileTest, FolderIsCreatedOnTheFirstWrite) {
    const fs::path nested = folder / "config" / "tolvane" / "settings.ini";
    SettingsFile settings(nested.string());
    EXPECT_EQ(0, settings.writeText("Tolvane", "PortName", "/dev/ttyUSB1"));
    EXPECT_EQ("[Tolvane]\nPortName=/dev/ttyUSB1\n", fileBytes(nested));
}

TEST_F(SettingsFileTest, IntegerReadOfTextThatIsNoIntegerGivesTheDefault) {
    putFile(path, "[Tolvane]\nA=abc\nB=12x\nC=99999999999\nD=\nE=-0042\n");
    SettingsFile settings(path.string());
    int fallback = 5;
    for (const char* key : {"A", "B", "C", "D"}) {
        EXPECT_EQ(5, settings.readInt("Tolvane", key, fallback)) << key;
    }
    EXPECT_EQ(-42, settings.readInt("Tolvane", "E", fallback));
}

TEST_F(SettingsFileTest, DamagedFileGivesTheDefaultsAndOneWarningAndIsKeptAside) {
    const std::string damaged = "[Tolvane\nPortName=/dev/ttyUSB0\nthis is no setting\n";
    putFile(path, damaged);
    ::testing::internal::CaptureStderr();
    SettingsFile settings(path.string());
    int fallback = 0;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ("unset", readBack(settings, "Tolvane", "PortName"));
        EXPECT_EQ(0, settings.readInt("Tolvane", "SetDateTimeData", fallback));
    }
    int on = 1;
    EXPECT_EQ(0, settings.writeInt("Tolvane", "SetDateTimeData", on));
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(1, std::count(warnings.begin(), warnings.end(), '\n')) << warnings;
    EXPECT_NE(std::string::npos, warnings.find(path.string())) << warnings;
    EXPECT_NE(std::string::npos, warnings.find("line 1")) << warnings;

    EXPECT_EQ("[Tolvane]\nSetDateTimeData=1\n", fileBytes(path));
    EXPECT_EQ(damaged, fileBytes(path.string() + ".damaged"));
}

TEST_F(SettingsFileTest, UnreadableFileGivesTheDefaultsAndOneWarning) {
    fs::create_directory(path);  // not a file; root reads through permission bits
    ::testing::internal::CaptureStderr();
    SettingsFile settings(path.string());
    EXPECT_EQ("unset", readBack(settings, "Tolvane", "PortName"));
    EXPECT_EQ("unset", readBack(settings, "Tolvane", "PortName"));
    const std::string warnings = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(1, std::count(warnings.begin(), warnings.end(), '\n')) << warnings;
    EXPECT_NE("", settings.loadProblem());
}

// A write that cannot finish leaves the old file as it was and no temporary file.
TEST_F(SettingsFileTest, FailedWriteLeavesTheOldFileIntact) {
    const std::string old = "[Tolvane]\nPortName=/dev/ttyUSB0\n";
    putFile(path, old);
    SettingsFile settings(path.string());

    // Root ignores a read-only folder; a file-size limit makes the write itself fail.
    rlimit saved{};
    ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &saved));
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = saved;
    tight.rlim_cur = 16;
    ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &tight));
    const int result = settings.writeText("Tolvane", "PortName", "/dev/serial/by-id/usb-adapter-port0");
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(settings_error::WriteFailed, result);
    EXPECT_NE(std::string::npos, settings.lastError().find("could not be saved"));
    EXPECT_EQ(old, fileBytes(path));
    EXPECT_EQ(std::vector<std::string>{"settings.ini"}, folderEntries());
    EXPECT_EQ("/dev/ttyUSB0", readBack(settings, "Tolvane", "PortName")) << "memory follows the file";

    // A folder that cannot be made: a plain file stands where it should be.
    putFile(folder / "blocker", "");
    SettingsFile blocked((folder / "blocker" / "settings.ini").string());
    EXPECT_EQ(settings_error::WriteFailed, blocked.writeText("Tolvane", "PortName", "x"));
    EXPECT_NE(std::string::npos, blocked.lastError().find("blocker"));
}

TEST_F(SettingsFileTest, WriteKeepsKeysOtherProgramsSavedMeanwhile) {
    putFile(path, "; hand-written\n[Other]\nColour=red\n");
    SettingsFile first(path.string());
    SettingsFile second(path.string());
    EXPECT_EQ(0, second.writeText("Tolvane", "PortName", "/dev/ttyUSB0"));
    int on = 1;
    EXPECT_EQ(0, first.writeInt("Tolvane", "SetDateTimeData", on));
    EXPECT_EQ("[Other]\nColour=red\n\n[Tolvane]\nPortName=/dev/ttyUSB0\nSetDateTimeData=1\n",
              fileBytes(path));
    EXPECT_EQ("/dev/ttyUSB0", readBack(first, "Tolvane", "PortName"));
}

TEST_F(SettingsFileTest, AwkwardTextsRoundTripExactly) {
    const std::string texts[] = {
        "",
        "a=b",
        "host:port",
        "#not a comment",
        "a;b",
        "[not a section]",
        "\"quoted\"",
        "/dev/serial/by-id/usb-Some Adapter-if00",
        "Sk\xc3\xa4rholmen",
        std::string(MaxText, 'x'),
    };
    for (const auto& text : texts) {
        SettingsFile writer(path.string());
        ASSERT_EQ(0, writer.writeText("Tolvane", "PortName", text.c_str())) << text;
        SettingsFile reader(path.string());
        EXPECT_EQ(text, readBack(reader, "Tolvane", "PortName")) << text;
    }
}

TEST_F(SettingsFileTest, TextsAndNamesTheFileCannotKeepAreRefused) {
    struct Case {
        const char* section;
        const char* key;
        std::string text;
        int expected;
    };
    const std::string longName(50, 'k');
    const std::string longestName(49, 'k');
    const Case cases[] = {
        {"Tolvane", "PortName", "line\nbreak", settings_error::RefusedValue},
        {"Tolvane", "PortName", "carriage\rreturn", settings_error::RefusedValue},
        {"Tolvane", "PortName", "tab\there", settings_error::RefusedValue},
        {"Tolvane", "PortName", " leading", settings_error::RefusedValue},
        {"Tolvane", "PortName", "trailing ", settings_error::RefusedValue},
        {"Tolvane", "PortName", "value ;comment", settings_error::RefusedValue},
        {"Tolvane", "PortName", std::string(MaxText + 1, 'x'), settings_error::RefusedValue},
        {"Tolvane", "", "x", settings_error::RefusedName},
        {"", "PortName", "x", settings_error::RefusedName},
        {"Tol]vane", "PortName", "x", settings_error::RefusedName},
        {"Tolvane", "Port=Name", "x", settings_error::RefusedName},
        {"Tolvane", "Port:Name", "x", settings_error::RefusedName},
        {"Tolvane", ";PortName", "x", settings_error::RefusedName},
        {"Tolvane", "#PortName", "x", settings_error::RefusedName},
        {"Tolvane", " PortName", "x", settings_error::RefusedName},
        {"Tolvane", "Port\nName", "x", settings_error::RefusedName},
        {"Tolvane", longName.c_str(), "x", settings_error::RefusedName},
        {longName.c_str(), "PortName", "x", settings_error::RefusedName},
        {"Tolvane", nullptr, "x", settings_error::BadArgument},
    };
    SettingsFile settings(path.string());
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, settings.writeText(c.section, c.key, c.text.c_str())) << c.text;
    }
    EXPECT_FALSE(fs::exists(path)) << "a refused write must not touch the file";

    EXPECT_EQ(0, settings.writeText(longestName.c_str(), longestName.c_str(), "edge"));
    SettingsFile reader(path.string());
    EXPECT_EQ("edge", readBack(reader, longestName.c_str(), longestName.c_str()));
}

TEST_F(SettingsFileTest, TextReadCutsToTheBufferAndSaysSo) {
    SettingsFile settings(path.string());
    ASSERT_EQ(0, settings.writeText("Tolvane", "PortName", "/dev/ttyUSB0"));
    char small[5] = "....";
    EXPECT_EQ(settings_error::Truncated,
              settings.readText("Tolvane", "PortName", "", small, sizeof small));
    EXPECT_STREQ("/dev", small);
    EXPECT_EQ(settings_error::BadArgument, settings.readText("Tolvane", "PortName", "", small, 0));
    EXPECT_EQ(settings_error::BadArgument, settings.readText("Tolvane", "PortName", "", nullptr, 5));
}

class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedVariable() {
        if (had_) {
            ::setenv(name_, old_.c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    bool had_ = false;
    std::string old_;
};

TEST(DefaultSettingsPath, FollowsTheConfigurationFolderConvention) {
    ScopedVariable home("HOME", "/home/observer");
    {
        ScopedVariable config("XDG_CONFIG_HOME", "/srv/config");
        EXPECT_EQ("/srv/config/tolvane/settings.ini", defaultSettingsPath());
    }
    {
        ScopedVariable config("XDG_CONFIG_HOME", "relative/config");
        EXPECT_EQ("/home/observer/.config/tolvane/settings.ini", defaultSettingsPath());
    }
    ScopedVariable config("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ("/home/observer/.config/tolvane/settings.ini", defaultSettingsPath());
}

}  // namespace
}  // namespace tolvane::host
