// The settings file as tolvane meets it on a user's disk: damaged, or something
// other than a file. Damage never stands in for the stored port, and nothing is
// opened that could block or be harmed.
#include "tests/e2e/tolvane_on_sim.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <functional>

namespace tolvane::e2e {
namespace {

ChildProcess::Ending runWithoutPort(const std::string& settings, const std::vector<std::string>& words,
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
    const Case cases[] = {
        {"an over-long line", "Note=" + std::string(220, 'x') + "PortName=/dev/ttyEVIL\n",
         "line 3 is longer than 198 bytes"},
        {"binary garbage", std::string("\x7f" "ELF\x02\x01\0\0\x03\0", 10), "line 3 holds bytes that are not text"},
        {"a header without its bracket", "[Site\n", "line 3 is a section header without its ']'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(settings_, std::ios::binary) << "[Tolvane]\nPortName=" << device_ << "\n" << c.tail;
        const std::string damage = "the settings file " + settings_ + " is damaged: " + c.damage;

        const auto refused = runWithoutPort(settings_, {"park"}, DisplayVariables);
        ASSERT_TRUE(refused.exited);
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_EQ(refused.error, "tolvane: " + damage +
                                     ", so the port stored there is unknown: give --port DEVICE, or mend "
                                     "or remove the file\n");
        EXPECT_EQ(refused.output, "");
        EXPECT_EQ(hostBytes(), "") << "something reached the mount";

        // Given the port, the command runs, with the one warning a damaged file gives.
        const auto told = tolvane({"info"});
        EXPECT_EQ(told.exitCode, 0) << told.error;
        EXPECT_EQ(count(told.error, "\n"), 1u) << told.error;
        EXPECT_EQ(told.error.rfind("tolvane: warning: " + damage + "; using the defaults", 0), 0u) << told.error;
        std::remove(wireLog_.c_str());
    }
}

TEST_F(TolvaneOnSim, ASettingsPathThatIsNoFileIsNeitherOpenedNorReplaced) {
    startSim();
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* kind;
        mode_t type;
    };
    const Case cases[] = {
        // Opened for reading, a FIFO blocks until something writes to it.
        {"a FIFO", [&] { ::mkfifo(settings_.c_str(), 0600); }, "is a FIFO, not a regular file", S_IFIFO},
        {"a directory", [&] { ::mkdir(settings_.c_str(), 0700); }, "is a directory, not a regular file", S_IFDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const std::string damage = "the settings file " + settings_ + " " + c.kind;
        const auto refused = runWithoutPort(settings_, {"info"}, DisplayVariables);
        ASSERT_TRUE(refused.exited) << "tolvane hung on the settings path";
        EXPECT_EQ(refused.exitCode, 2);
        EXPECT_EQ(lastLine(refused.error).rfind("tolvane: " + damage + ", so the port stored there is unknown", 0),
                  0u)
            << refused.error;

        const auto told = tolvane({"info"});
        ASSERT_TRUE(told.exited) << "tolvane hung on the settings path";
        EXPECT_EQ(told.exitCode, 0) << told.error;
        EXPECT_EQ(told.error, "tolvane: warning: " + damage + "; using the defaults (nothing is saved there)\n");
        struct stat status {};
        ASSERT_EQ(::lstat(settings_.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & S_IFMT, c.type) << "the path was replaced";
        EXPECT_NE(::access((settings_ + ".damaged").c_str(), F_OK), 0);
        if (::unlink(settings_.c_str()) != 0) ::rmdir(settings_.c_str());
    }
}

}  // namespace
}  // namespace tolvane::e2e
