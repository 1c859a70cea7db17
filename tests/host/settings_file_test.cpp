/*
 * Checks SettingsFile against real files in a temporary folder that SettingsFileTest makes before
 * each of its tests and deletes afterwards. Tests put bytes on disk or save through one object,
 * then read with another or compare the whole file, so that what memory holds cannot hide what
 * reached the disk. Others cover damaged files, paths that are no regular file, writes that fail,
 * two savers at once and symbolic links. The last test covers the default path, with HOME and
 * XDG_CONFIG_HOME set for its scope only.
 */
#include "host/settings_file.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "host/settings_errors.h"

namespace tolvane::host {
namespace {

namespace fs = std::filesystem;

// The longest text that fits one line after "PortName=".
constexpr std::size_t MaxText = 198 - 9;

// Binary mode and a copy of the whole buffer keep line ends and NUL bytes as they are on disk.
std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void putFile(const fs::path& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // a SettingsFile looks; an existing file is overwritten.
    std::ofstream(path, std::ios::binary) << bytes;
}

// The buffer is both default and destination. It goes in as "unset", so that text coming back
// means the key gave no value, while a stored empty text comes back as "".
std::string readBack(SettingsFile& settings, const char* section, const char* key) {
    char buffer[1000] = "unset";
    settings.readText(section, key, buffer, buffer, sizeof buffer);
    return buffer;
}

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X in this array, so each test has a folder of its own.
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
        // Writes an existing key again: it keeps its first place in the section, on one line with
        // the new value. Sections and new keys stand in the order of their first write, with an
        // empty line between sections.
        EXPECT_EQ(0, settings.writeText("Tolvane", "PortName", "/dev/ttyACM0"));
    }
    EXPECT_EQ(
        "[Tolvane]\nPortName=/dev/ttyACM0\nSetDateTimeData=1\n"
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
    // Neither config nor tolvane exists yet, so the write has two levels to make.
    const fs::path nested = folder / "config" / "tolvane" / "settings.ini";
    SettingsFile settings(nested.string());
    EXPECT_EQ(0, settings.writeText("Tolvane", "PortName", "/dev/ttyUSB1"));
    EXPECT_EQ("[Tolvane]\nPortName=/dev/ttyUSB1\n", fileBytes(nested));
}

TEST_F(SettingsFileTest, IntegerReadOfTextThatIsNoIntegerGivesTheDefault) {
    // A to D are no number, a number with a tail, a value above INT_MAX (2147483647) and an empty
    // text. E shows that leading zeros do not mean octal: -0042 gives -42, not -34.
    putFile(path, "[Tolvane]\nA=abc\nB=12x\nC=99999999999\nD=\nE=-0042\n");
    SettingsFile settings(path.string());
    int fallback = 5;
    for (const char* key : {"A", "B", "C", "D"}) {
        EXPECT_EQ(5, settings.readInt("Tolvane", key, fallback)) << key;
    }
    EXPECT_EQ(-42, settings.readInt("Tolvane", "E", fallback));
}

// Damage is never read as settings: the file gives the defaults and one warning,
// and the next save sets the file aside and writes a fresh one.
TEST_F(SettingsFileTest, DamagedFileGivesTheDefaultsAndOneWarningAndIsKeptAside) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* damage;
    };
    // The over-long line has 5 + 205 + 21 = 231 bytes against the 198 allowed. The binary row
    // passes its length because of the NUL bytes: 43 is 42 characters and the literal's own
    // terminator. Its text is split before ELF because E is a hex digit and would join the escape.
    const Case cases[] = {
        {"a header without its bracket", "[Tolvane\nPortName=/dev/ttyUSB0\n",
         "line 1 is a section header without its ']'"},
        {"a line that is no setting", "[Tolvane]\nPortName=/dev/ttyUSB0\nthis is no setting\n",
         "line 3 is not a setting (key=value)"},
        // A reader that cut it at its buffer would find a second key in the rest.
        {"an over-long line",
         "[Tolvane]\nNote=" + std::string(205, 'x') + "PortName=/dev/ttyEVIL\n",
         "line 2 is longer than 198 bytes"},
        {"binary garbage",
         std::string("[Tolvane]\nPortName=/dev/ttyUSB0\n\x7f"
                     "ELF\x02\x01\x01\0\0\0",
                     43),
         "line 3 holds bytes that are not text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        putFile(path, c.bytes);
        ::testing::internal::CaptureStderr();
        SettingsFile settings(path.string());
        int fallback = 0;
        // Three rounds of reads and then a save: the warning must come once for the object, not
        // once per call.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ("unset", readBack(settings, "Tolvane", "PortName"));
            EXPECT_EQ(0, settings.readInt("Tolvane", "SetDateTimeData", fallback));
        }
        int on = 1;
        EXPECT_EQ(0, settings.writeInt("Tolvane", "SetDateTimeData", on));
        const std::string warnings = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(1, std::count(warnings.begin(), warnings.end(), '\n')) << warnings;
        EXPECT_EQ(settings.damage(),
                  "the settings file " + path.string() + " is damaged: " + c.damage);
        EXPECT_NE(std::string::npos, warnings.find(settings.damage())) << warnings;

        // The fresh file holds only the key just saved. PortName from the damaged file is not
        // carried over, even where its line was well formed; it stays in the copy set aside.
        EXPECT_EQ("[Tolvane]\nSetDateTimeData=1\n", fileBytes(path));
        EXPECT_EQ(c.bytes, fileBytes(path.string() + ".damaged"));
        fs::remove(path.string() + ".damaged");
    }
}

// A directory, a FIFO or a device given as the file is never opened, moved or replaced.
TEST_F(SettingsFileTest, WhatIsNoRegularFileIsRefusedAndLeftInPlace) {
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* kind;
    };
    // Each row makes its object only when its turn comes, since both use the same path.
    const Case cases[] = {
        {"a directory", [&] { fs::create_directory(path); }, "is a directory, not a regular file"},
        // Opened for reading, a FIFO without a writer would block for ever.
        {"a FIFO", [&] { ASSERT_EQ(0, ::mkfifo(path.c_str(), 0600)); },
         "is a FIFO, not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        ::testing::internal::CaptureStderr();
        SettingsFile settings(path.string());
        EXPECT_EQ("unset", readBack(settings, "Tolvane", "PortName"));
        const std::string warnings = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(1, std::count(warnings.begin(), warnings.end(), '\n')) << warnings;
        EXPECT_EQ(settings.damage(), "the settings file " + path.string() + " " + c.kind);

        EXPECT_EQ(settings_error::WriteFailed,
                  settings.writeText("Tolvane", "PortName", "/dev/ttyUSB0"));
        EXPECT_EQ(settings.lastError(),
                  "the settings file " + path.string() + " could not be saved: it " + c.kind);
        // A single entry means that nothing was set aside and no temporary file was left.
        EXPECT_EQ(std::vector<std::string>{"settings.ini"}, folderEntries());
        fs::remove(path);
    }
}

// A write that cannot finish leaves the old file as it was and no temporary file.
TEST_F(SettingsFileTest, FailedWriteLeavesTheOldFileIntact) {
    const std::string old = "[Tolvane]\nPortName=/dev/ttyUSB0\n";
    putFile(path, old);
    SettingsFile settings(path.string());

    // Root ignores a read-only folder; a file-size limit makes the write itself fail,
    // and its SIGXFSZ, left to its default, would end this test program.
    rlimit saved{};
    ASSERT_EQ(0, ::getrlimit(RLIMIT_FSIZE, &saved));
    rlimit tight = saved;
    // 16 bytes is less than even the 32 bytes of the old file, so the new text cannot fit. Only
    // the soft limit is lowered; with the hard limit unchanged the process may raise it again
    // without special rights.
    tight.rlim_cur = 16;
    ASSERT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &tight));
    // The result is checked only after the limit is back, since the limit holds for the whole
    // process and would also cut a report the test program writes to a file.
    const int result =
        settings.writeText("Tolvane", "PortName", "/dev/serial/by-id/usb-adapter-port0");
    ::setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_EQ(settings_error::WriteFailed, result);
    EXPECT_NE(std::string::npos, settings.lastError().find("could not be saved"));
    EXPECT_NE(std::string::npos, settings.lastError().find("File too large"))
        << settings.lastError();
    EXPECT_EQ(old, fileBytes(path));
    EXPECT_EQ(std::vector<std::string>{"settings.ini"}, folderEntries());
    EXPECT_EQ("/dev/ttyUSB0", readBack(settings, "Tolvane", "PortName"))
        << "memory follows the file";

    // A folder that cannot be made: a plain file stands where it should be.
    putFile(folder / "blocker", "");
    // The path runs through a plain file, so the folder can be neither found nor made, whatever
    // rights the test runs with.
    SettingsFile blocked((folder / "blocker" / "settings.ini").string());
    EXPECT_EQ(settings_error::WriteFailed, blocked.writeText("Tolvane", "PortName", "x"));
    EXPECT_NE(std::string::npos, blocked.lastError().find("blocker"));
}

TEST_F(SettingsFileTest, WriteKeepsKeysOtherProgramsSavedMeanwhile) {
    putFile(path, "[Other]\nColour=red\n");
    // Both objects exist before second saves. first must then add its key to what is on disk at
    // that moment, not to an earlier view of it, or PortName would be lost.
    SettingsFile first(path.string());
    SettingsFile second(path.string());
    EXPECT_EQ(0, second.writeText("Tolvane", "PortName", "/dev/ttyUSB0"));
    int on = 1;
    EXPECT_EQ(0, first.writeInt("Tolvane", "SetDateTimeData", on));
    EXPECT_EQ("[Other]\nColour=red\n\n[Tolvane]\nPortName=/dev/ttyUSB0\nSetDateTimeData=1\n",
              fileBytes(path));
    // The merge reaches memory too: first now knows a key it never wrote.
    EXPECT_EQ("/dev/ttyUSB0", readBack(first, "Tolvane", "PortName"));
}

// Two programs making the file at once: each reads, adds its key and writes under the lock.
TEST_F(SettingsFileTest, SavesAtTheSameTimeLoseNeitherKey) {
    // A lost key depends on timing and may not show at once, hence 50 tries, each on a file that
    // does not exist yet.
    for (int trial = 0; trial < 50; ++trial) {
        const std::string file = (folder / ("race-" + std::to_string(trial) + ".ini")).string();
        std::atomic<int> ready{0};
        const auto save = [&](const char* key) {
            SettingsFile settings(file);
            ++ready;
            // Each thread waits here until both have made their object, so that the two saves
            // start close together.
            while (ready.load() < 2) {}
            settings.writeText("Tolvane", key, "yes");
        };
        std::thread one(save, "One");
        std::thread two(save, "Two");
        one.join();
        two.join();
        SettingsFile reread(file);
        EXPECT_EQ("yes", readBack(reread, "Tolvane", "One")) << trial;
        EXPECT_EQ("yes", readBack(reread, "Tolvane", "Two")) << trial;
    }
}

// Hand-written lines stay as they are; only the line of the key saved changes.
TEST_F(SettingsFileTest, ARewriteKeepsCommentsAndUnknownLines) {
    // Covers a byte order mark, a CRLF line end, spaces around the equals sign, a comment after a
    // value, a commented-out key and a colon as separator.
    const std::string written =
        "\xEF\xBB\xBF; my mount at the cabin\r\n"
        "[Tolvane]\n"
        "PortName = /dev/ttyUSB0   ; the grey adapter\n"
        "# SetDateTimeData=1\n"
        "Colour: red\n"
        "\n"
        "[Other program]\n"
        "Window=3\n";
    putFile(path, written);
    SettingsFile settings(path.string());
    EXPECT_EQ("/dev/ttyUSB0", readBack(settings, "Tolvane", "PortName"));
    EXPECT_EQ("red", readBack(settings, "Tolvane", "Colour"));
    int off = 0;
    EXPECT_EQ(0, settings.writeInt("Tolvane", "SetDateTimeData", off));
    EXPECT_EQ(0, settings.writeText("Tolvane", "PortName", "/dev/ttyACM0"));
    EXPECT_EQ(0, settings.writeText("Site", "Latitude", "59.3293"));
    // The saved PortName line is written anew, without its spaces and its comment. The
    // commented-out SetDateTimeData does not count as the key, so a new line goes after the last
    // line of the section, ahead of the empty one. The CRLF of the first line comes out as a plain
    // LF.
    EXPECT_EQ(
        "\xEF\xBB\xBF; my mount at the cabin\n"
        "[Tolvane]\n"
        "PortName=/dev/ttyACM0\n"
        "# SetDateTimeData=1\n"
        "Colour: red\n"
        "SetDateTimeData=0\n"
        "\n"
        "[Other program]\n"
        "Window=3\n"
        "\n"
        "[Site]\n"
        "Latitude=59.3293\n",
        fileBytes(path));
}

// Dotfiles kept elsewhere: the link stays a link, and its target gets the save.
TEST_F(SettingsFileTest, ASaveThroughASymbolicLinkWritesItsTarget) {
    const fs::path dotfiles = folder / "dotfiles";
    fs::create_directory(dotfiles);
    putFile(dotfiles / "tolvane.ini", "[Tolvane]\nPortName=/dev/ttyUSB0\n");
    // A relative target counts from the folder of the link, not from the working directory. The
    // second link's target does not exist yet, so the save has to create it.
    fs::create_symlink("dotfiles/tolvane.ini", path);
    fs::create_symlink(dotfiles / "not-yet.ini", folder / "dangling.ini");
    {
        SettingsFile settings(path.string());
        EXPECT_EQ("/dev/ttyUSB0", readBack(settings, "Tolvane", "PortName"));
        int on = 1;
        EXPECT_EQ(0, settings.writeInt("Tolvane", "SetDateTimeData", on));
        SettingsFile fresh((folder / "dangling.ini").string());
        EXPECT_EQ(0, fresh.writeInt("Tolvane", "SetDateTimeData", on));
    }
    // A save that put a new file at the path of the link would fail here, and the target would
    // keep its old contents.
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ("[Tolvane]\nPortName=/dev/ttyUSB0\nSetDateTimeData=1\n",
              fileBytes(dotfiles / "tolvane.ini"));
    EXPECT_TRUE(fs::is_symlink(folder / "dangling.ini"));
    EXPECT_EQ("[Tolvane]\nSetDateTimeData=1\n", fileBytes(dotfiles / "not-yet.ini"));
}

TEST_F(SettingsFileTest, AwkwardTextsRoundTripExactly) {
    // These hold signs that mean something elsewhere in the file: separators, comment marks,
    // brackets, quotes. In a=b only the first separator of the line may split it, and a;b is kept
    // whole because no space stands before the semicolon. The last text fills its line: 9 + 189 =
    // 198 bytes.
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
        // A second object has to get the text from the file; the writer's memory cannot answer for
        // it.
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
    // The rows keep pointers into these strings, so both must outlive the table. A name of 49
    // characters is the longest accepted, 50 the first refused.
    const std::string longName(50, 'k');
    const std::string longestName(49, 'k');
    // Refused values would not come back as written: a line break would end the line, outer spaces
    // are trimmed on reading, and a semicolon after a space starts a comment. MaxText + 1 makes a
    // line of 199 bytes. Names are refused where they would upset the parsing, such as a bracket
    // in a section or a separator in a key. A null key has a code of its own, apart from a bad
    // name.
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
    // Room for four characters and the terminator: /dev/ttyUSB0 comes back as /dev, with Truncated
    // rather than 0.
    char small[5] = "....";
    EXPECT_EQ(settings_error::Truncated,
              settings.readText("Tolvane", "PortName", "", small, sizeof small));
    EXPECT_STREQ("/dev", small);
    EXPECT_EQ(settings_error::BadArgument, settings.readText("Tolvane", "PortName", "", small, 0));
    EXPECT_EQ(settings_error::BadArgument,
              settings.readText("Tolvane", "PortName", "", nullptr, 5));
}

// Gives an environment variable a value for one scope, or unsets it when the value is null, and
// then restores the state it found. The name is kept as a bare pointer, so it must outlive the
// object, as a literal does.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        // Unset and empty are different states to restore. The old text is copied because setenv
        // may invalidate the pointer from getenv.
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
        // A relative folder is passed over as if the variable were unset, so the file's place does
        // not depend on the working directory.
        ScopedVariable config("XDG_CONFIG_HOME", "relative/config");
        EXPECT_EQ("/home/observer/.config/tolvane/settings.ini", defaultSettingsPath());
    }
    ScopedVariable config("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ("/home/observer/.config/tolvane/settings.ini", defaultSettingsPath());
}

}  // namespace
}  // namespace tolvane::host
