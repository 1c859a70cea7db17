// The settings file as tolvane meets it on a user's disk: damaged, or something
// other than a file. Damage never stands in for the stored port, and nothing is
// opened that could block or be harmed.
#include "tests/e2e/tolvane_on_sim.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

namespace tolvane::e2e {
namespace {

// Leaves out --port, unlike the fixture's tolvane(), so the settings file is the one place on this
// command line that could supply the port. The names in unset go to the child process apart from
// argv.
ChildProcess::Ending runWithoutPort(const std::string& settings,
                                    const std::vector<std::string>& words,
                                    const std::vector<std::string>& unset) {
    std::vector<std::string> argv{TOLVANE_PROGRAM, "--settings", settings};
    argv.insert(argv.end(), words.begin(), words.end());
    return ChildProcess(argv, "", unset).finish(CommandEndsWithin);
}

TEST_F(TolvaneOnSim, ADamagedSettingsFileIsNeverTakenForThePortItStored) {
    startSim();
    struct Case {
        const char* what;
        std::string tail;  // after a good PortName line
        const char* damage;
    };
    // The long line is 5 + 220 + 21 = 246 bytes before its newline, over the limit of 198, and
    // ends in a second PortName that must not be picked up. The garbage needs its explicit length
    // of 10 because it holds NUL bytes, at which a plain literal would be cut short. Its literal
    // is split after \x7f because the E that follows is a hex digit and would join the escape.
    const Case cases[] = {
        {"an over-long line", "Note=" + std::string(220, 'x') + "PortName=/dev/ttyEVIL\n",
         "line 3 is longer than 198 bytes"},
        {"binary garbage",
         std::string("\x7f"
                     "ELF\x02\x01\0\0\x03\0",
                     10),
         "line 3 holds bytes that are not text"},
        {"a header without its bracket", "[Site\n", "line 3 is a section header without its ']'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before any program reads it. Opening it truncates what the previous case
        // left.
        std::ofstream(settings_, std::ios::binary) << "[Tolvane]\nPortName=" << device_ << "\n"
                                                   << c.tail;
        const std::string damage = "the settings file " + settings_ + " is damaged: " + c.damage;

        // park would have to talk to the mount, so a port wrongly taken from the file would leave
        // traces in the wire log.
        const auto refused = runWithoutPort(settings_, {"park"}, DisplayVariables);
        ASSERT_TRUE(refused.exited);
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_EQ(refused.error,
                  "tolvane: " + damage +
                      ", so the port stored there is unknown: give --port DEVICE or --sim, "
                      "or mend or remove the file\n");
        EXPECT_EQ(refused.output, "");
        EXPECT_EQ(hostBytes(), "") << "something reached the mount";

        // Given the port, the command runs, with the one warning a damaged file gives.
        const auto told = tolvane({"info"});
        // The fixture's tolvane() passes --port, so the same damaged file now costs only a
        // warning. One newline in the error text means one line, and rfind with position 0 matches
        // only at the very start, which makes it a prefix check.
        EXPECT_EQ(told.exitCode, 0) << told.error;
        EXPECT_EQ(count(told.error, "\n"), 1u) << told.error;
        EXPECT_EQ(told.error.rfind("tolvane: warning: " + damage + "; using the defaults", 0), 0u)
            << told.error;
        // The info run has talked to the simulator. Its bytes must not be in the log when the next
        // case expects hostBytes() to be empty.
        std::remove(wireLog_.c_str());
    }
}

// Each case puts something other than a regular file at the settings path, then runs info without
// and with a port. The path must come through both runs as the same kind of thing.
TEST_F(TolvaneOnSim, ASettingsPathThatIsNoFileIsNeitherOpenedNorReplaced) {
    startSim();
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* kind;
        // The file type bits that lstat must still report after both runs.
        mode_t type;
    };
    const Case cases[] = {
        // Opened for reading, a FIFO blocks until something writes to it.
        {"a FIFO", [&] { ::mkfifo(settings_.c_str(), 0600); }, "is a FIFO, not a regular file",
         S_IFIFO},
        {"a directory", [&] { ::mkdir(settings_.c_str(), 0700); },
         "is a directory, not a regular file", S_IFDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const std::string damage = "the settings file " + settings_ + " " + c.kind;
        const auto refused = runWithoutPort(settings_, {"info"}, DisplayVariables);
        ASSERT_TRUE(refused.exited) << "tolvane hung on the settings path";
        EXPECT_EQ(refused.exitCode, 2);
        // Just the last line of the error text is compared, and only its beginning, so the advice
        // that follows the reason may change without failing this test.
        EXPECT_EQ(lastLine(refused.error)
                      .rfind("tolvane: " + damage + ", so the port stored there is unknown", 0),
                  0u)
            << refused.error;

        const auto told = tolvane({"info"});
        ASSERT_TRUE(told.exited) << "tolvane hung on the settings path";
        EXPECT_EQ(told.exitCode, 0) << told.error;
        EXPECT_EQ(told.error, "tolvane: warning: " + damage +
                                  "; using the defaults (nothing is saved there)\n");
        struct stat status {};
        // lstat looks at the path itself and would not follow a link put in its place.
        ASSERT_EQ(::lstat(settings_.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & S_IFMT, c.type) << "the path was replaced";
        // A nonzero result from access means there is no such name: the path was not set aside as
        // a .damaged copy either.
        EXPECT_NE(::access((settings_ + ".damaged").c_str(), F_OK), 0);
        // unlink removes the FIFO but fails on a directory, which rmdir then removes. The path
        // must be free before the next case makes its own entry there.
        if (::unlink(settings_.c_str()) != 0) ::rmdir(settings_.c_str());
    }
}

// Runs config set, optionally after a shell command that changes the process first. Only
// shellFirst[0] is used. With "ulimit -f 0" the script is: ulimit -f 0; exec "$0" "$@". Here $0 is
// the tolvane program, the first word after the script, and "$@" passes the rest on unsplit.
// Because of exec, tolvane replaces the shell, inherits its limit, and its own exit code is the
// one seen.
ChildProcess::Ending configSet(const std::string& settings, const std::vector<std::string>& setting,
                               const std::vector<std::string>& shellFirst = {}) {
    std::vector<std::string> argv;
    if (!shellFirst.empty()) argv = {"/bin/sh", "-c", shellFirst[0] + "; exec \"$0\" \"$@\""};
    argv.insert(argv.end(), {TOLVANE_PROGRAM, "--settings", settings, "config", "set"});
    argv.insert(argv.end(), setting.begin(), setting.end());
    return ChildProcess(argv).finish(CommandEndsWithin);
}

// Sorted because directory_iterator gives its entries in no fixed order. It leaves out "." and
// "..", so an otherwise empty folder yields an empty list.
std::vector<std::string> folderEntries(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// config set keeps what a person wrote, and writes through a dotfile's link.
TEST_F(TolvaneOnSim, ConfigSetKeepsCommentsAndWritesThroughASymbolicLink) {
    const std::string target = folder_ + "/dotfiles-tolvane.ini";
    std::ofstream(target)
        << "; the cabin mount\n[Tolvane]\nPortName=/dev/ttyUSB0\n\n[Guider]\nExposure=2\n";
    // The link's target is relative, so it is resolved from the folder the link is in, which is
    // where the target file was written.
    ASSERT_EQ(::symlink("dotfiles-tolvane.ini", settings_.c_str()), 0);
    const auto set = configSet(settings_, {"port", "/dev/ttyACM0"});
    ASSERT_TRUE(set.exited);
    EXPECT_EQ(set.exitCode, 0) << set.error;
    struct stat status {};
    ASSERT_EQ(::lstat(settings_.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode)) << "the link was replaced by a file";
    // Only the value after PortName= may differ. The comment, the blank line and the section
    // tolvane is not asked to change must come back byte for byte.
    EXPECT_EQ(fileText(target),
              "; the cabin mount\n[Tolvane]\nPortName=/dev/ttyACM0\n\n[Guider]\nExposure=2\n");
}

TEST_F(TolvaneOnSim, ASaveThatCannotBeMadeFailsWithItsReason) {
    std::ofstream(settings_) << "[Tolvane]\nPortName=/dev/ttyUSB0\n";
    // A file-size limit fails the write; its SIGXFSZ must not end the program.
    const auto limited =
        configSet(settings_, {"port", "/dev/serial/by-id/usb-adapter-port0"}, {"ulimit -f 0"});
    // By default SIGXFSZ kills a process, which would show here as an ending by signal and not as
    // an exit.
    ASSERT_TRUE(limited.exited);
    EXPECT_EQ(limited.exitCode, 1) << limited.error;
    EXPECT_EQ(
        limited.error.rfind(
            "tolvane: the settings file " + settings_ + " could not be saved: cannot write ", 0),
        0u)
        << limited.error;
    // This is the system's own text for EFBIG, so the message must carry the real cause of the
    // failed write.
    EXPECT_NE(limited.error.find("File too large"), std::string::npos) << limited.error;
    // The old contents must survive whole. A save that truncated the file before writing would
    // leave it empty here.
    EXPECT_EQ(fileText(settings_), "[Tolvane]\nPortName=/dev/ttyUSB0\n");
    // No simulator was started, so there is no wire log and settings.ini is the only name
    // expected.
    EXPECT_EQ(folderEntries(folder_), std::vector<std::string>{"settings.ini"})
        << "a temporary file was left";

    // A FIFO is neither opened (which would block) nor replaced.
    std::remove(settings_.c_str());
    ASSERT_EQ(::mkfifo(settings_.c_str(), 0600), 0);
    const auto fifo = configSet(settings_, {"port", "/dev/ttyUSB0"});
    ASSERT_TRUE(fifo.exited) << "tolvane hung on the FIFO";
    EXPECT_EQ(fifo.exitCode, 1);
    EXPECT_EQ(lastLine(fifo.error), "tolvane: the settings file " + settings_ +
                                        " could not be saved: it is a FIFO, not a regular file");
    struct stat status {};
    ASSERT_EQ(::lstat(settings_.c_str(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

// Two programs making the file at once: neither's key is lost.
TEST_F(TolvaneOnSim, TwoProgramsSavingAtOnceKeepBothKeys) {
    // Whether the two saves collide depends on timing, so the race is run ten times. The file is
    // removed each time, so that both programs have to deal with its creation.
    for (int trial = 0; trial < 10; ++trial) {
        SCOPED_TRACE(trial);
        std::remove(settings_.c_str());
        const std::vector<std::string> common{TOLVANE_PROGRAM, "--settings", settings_, "config",
                                              "set"};
        std::vector<std::string> port = common;
        port.insert(port.end(), {"port", "/dev/ttyUSB0"});
        std::vector<std::string> site = common;
        site.insert(site.end(), {"site", "45.5", "7.25"});
        // Both programs are started before either is waited for. Finishing the first before
        // starting the second would run them one after the other and test nothing.
        ChildProcess first(port);
        ChildProcess second(site);
        EXPECT_EQ(first.finish(CommandEndsWithin).exitCode, 0);
        EXPECT_EQ(second.finish(CommandEndsWithin).exitCode, 0);
        const std::string stored = fileText(settings_);
        EXPECT_NE(stored.find("PortName=/dev/ttyUSB0"), std::string::npos) << stored;
        EXPECT_NE(stored.find("Latitude=45.5"), std::string::npos) << stored;
    }
}

}  // namespace
}  // namespace tolvane::e2e
