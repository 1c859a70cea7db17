// --port naming a terminal that is no mount's line: another terminal is given back
// in the modes it had, and the program's own terminal is refused untouched.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include "tests/e2e/terminal_child.h"
#include "tests/e2e/tolvane_on_sim.h"

namespace tolvane::e2e {
namespace {

// A pseudo-terminal no simulator answers on, in a terminal's usual modes.
class StrayTerminal {
public:
    StrayTerminal() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return;
        path_ = ::ptsname(master_);
        slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    }
    ~StrayTerminal() {
        if (slave_ >= 0) ::close(slave_);
        if (master_ >= 0) ::close(master_);
    }
    StrayTerminal(const StrayTerminal&) = delete;
    StrayTerminal& operator=(const StrayTerminal&) = delete;

    bool open() const { return slave_ >= 0; }
    const std::string& path() const { return path_; }
    // Forgets what was written so far.
    void discardWritten() {
        char bytes[256];
        pollfd ready{master_, POLLIN, 0};
        while (::poll(&ready, 1, 0) > 0 && ::read(master_, bytes, sizeof bytes) > 0) {
        }
        written_.clear();
    }
    // Reads what was written to the terminal until it holds text.
    bool awaitWritten(const std::string& text, std::chrono::milliseconds within) {
        const auto deadline = std::chrono::steady_clock::now() + within;
        while (written_.find(text) == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd ready{master_, POLLIN, 0};
            if (::poll(&ready, 1, static_cast<int>(left.count()) + 1) <= 0) continue;
            char bytes[256];
            const ssize_t got = ::read(master_, bytes, sizeof bytes);
            if (got > 0) written_.append(bytes, static_cast<std::size_t>(got));
        }
        return true;
    }
    termios modes() const {
        termios now{};
        ::tcgetattr(slave_, &now);
        return now;
    }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
    std::string written_;
};

void expectSameModes(const termios& found, const termios& left) {
    EXPECT_EQ(left.c_iflag, found.c_iflag);
    EXPECT_EQ(left.c_oflag, found.c_oflag);
    EXPECT_EQ(left.c_cflag, found.c_cflag);
    EXPECT_EQ(left.c_lflag, found.c_lflag);
    EXPECT_EQ(::cfgetospeed(&left), ::cfgetospeed(&found));
}

TEST_F(TolvaneOnSim, AnotherTerminalIsLeftInTheModesItHad) {
    StrayTerminal stray;
    ASSERT_TRUE(stray.open());
    const termios found = stray.modes();
    device_ = stray.path();
    const auto ended = tolvane({"info"});
    ASSERT_TRUE(ended.exited);
    EXPECT_EQ(ended.exitCode, 1);
    EXPECT_EQ(ended.error,
              "tolvane: no mount answered at 115200 or 9600 baud on " + device_ + "\n");
    expectSameModes(found, stray.modes());

    // Ended by a signal while it waits for a mount that never answers.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        stray.discardWritten();
        auto waiting = startTolvane({"info"});
        ASSERT_TRUE(stray.awaitWritten(":MountInfo#", 10s));
        waiting->signal(signal);
        EXPECT_FALSE(waiting->finish(10s).exited) << "it ended by the signal";
        expectSameModes(found, stray.modes());
    }
}

// Bytes for the mount would reach the person's screen, and raw mode their keyboard.
TEST(TerminalPort, TheProgramsOwnTerminalIsRefusedUntouched) {
    const std::string refusal =
        " is the terminal tolvane runs on, not a mount's serial line: give the mount's device "
        "(tolvane ports lists them)";
    // $(tty): the terminal's own name, not known before the child runs.
    for (const char* port : {"/dev/tty", "\"$(tty)\""}) {
        SCOPED_TRACE(port);
        TerminalChild child({"/bin/sh", "-c",
                             std::string("exec \"$0\" --settings /dev/null --port ") + port +
                                 " info",
                             TOLVANE_PROGRAM},
                            {});
        ASSERT_TRUE(child.started());
        const termios found = child.modes();
        const auto ended = child.finish(CommandEndsWithin);
        ASSERT_TRUE(ended.exited);
        EXPECT_EQ(ended.exitCode, 2) << child.screen();
        EXPECT_NE(child.screen().find(refusal), std::string::npos) << child.screen();
        EXPECT_EQ(child.screen().find(":MountInfo#"), std::string::npos) << child.screen();
        expectSameModes(found, child.modes());
    }
}

}  // namespace
}  // namespace tolvane::e2e
