// tolvane shell at a terminal, typed into as a person types: editing, completion,
// history, Ctrl-C and Ctrl-D, and the terminal given back as it was.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/e2e/child_process.h"
#include "tests/e2e/terminal_child.h"
#include "tests/e2e/tolvane_on_sim.h"

namespace tolvane::e2e {
namespace {

using namespace std::chrono_literals;

constexpr auto Within = 20s;
constexpr char Prompt[] = "tolvane> ";

// Each test gets its own folder, a simulator that logs the wire, and a shell on a pseudo-terminal
// linked to that simulator. The folder also serves as the shell's state folder, so history is
// private to one test yet outlives a restart of the shell within it.
class ShellOnTerminal : public testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/tolvane-shell-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        folder_ = folder;
        // The simulator comes first because the shell needs its device name, which is the first
        // line the simulator prints.
        sim_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{TOLVANE_SIM_PROGRAM, "--wire-log", folder_ + "/wire.log"});
        ASSERT_TRUE(sim_->started());
        device_ = sim_->firstLine(5s);
        ASSERT_FALSE(device_.empty()) << "tolvane-sim printed no device";
        startShell();
    }
    void startShell(const std::string& locale = "") {
        std::vector<std::string> variables{"XDG_STATE_HOME=" + folder_};
        if (!locale.empty()) variables.push_back("LC_ALL=" + locale);
        // The new child is built before the old one is destroyed, so a shell still running must be
        // finished or reset before this is called, or two would want the same port.
        shell_ = std::make_unique<TerminalChild>(
            std::vector<std::string>{TOLVANE_PROGRAM, "--settings", folder_ + "/settings.ini",
                                     "--port", device_, "shell"},
            variables);
        ASSERT_TRUE(shell_->started());
        ASSERT_TRUE(shell_->await(Prompt, Within)) << shell_->screen();
    }
    void TearDown() override {
        // The shell goes before the simulator it is linked to. Files go before folders, and the
        // inner folder before the outer, since rmdir removes only empty ones.
        shell_.reset();
        sim_.reset();
        for (const char* file : {"/wire.log", "/settings.ini", "/tolvane/shell_history"})
            std::remove((folder_ + file).c_str());
        ::rmdir((folder_ + "/tolvane").c_str());
        ::rmdir(folder_.c_str());
    }

    // Types keys and waits for the next prompt after them.
    void typeLine(const std::string& keys) {
        // The screen text only grows, so the search starts at its present end; otherwise the
        // prompt already shown would end the wait at once.
        const std::size_t from = shell_->screen().size();
        shell_->type(keys);
        ASSERT_TRUE(shell_->await(Prompt, Within, from)) << shell_->screen();
    }

    std::string folder_;
    std::string device_;
    std::unique_ptr<ChildProcess> sim_;
    std::unique_ptr<TerminalChild> shell_;
};

TEST_F(ShellOnTerminal, CompletesSubcommandsRecallsLinesAndEndsOnCtrlDOnAFreshLine) {
    // Tab completes the subcommand and, a level down, the tracking rate: the lines run.
    typeLine("inf\t\r");
    // The screen keeps the whole session, so these counts add up: one "model:" now, two once info
    // has been recalled and run again.
    EXPECT_EQ(count(shell_->screen(), "model:"), 1u) << shell_->screen();
    typeLine("tr\tlu\t\r");
    EXPECT_NE(shell_->screen().find("tracking rate: lunar"), std::string::npos) << shell_->screen();
    // Up twice recalls info.
    typeLine("\x1b[A\x1b[A\r");
    EXPECT_EQ(count(shell_->screen(), "model:"), 2u) << shell_->screen();

    // Taken on an empty line at the prompt, so what follows is only the shell's answer to Ctrl-D:
    // a line break and no further prompt.
    const std::size_t lastPrompt = shell_->screen().size();
    shell_->type("\x04");
    const auto ending = shell_->finish(Within);
    ASSERT_TRUE(ending.exited) << shell_->screen();
    EXPECT_EQ(ending.exitCode, 0);
    const std::string after = shell_->screen().substr(lastPrompt);
    EXPECT_NE(after.find("\r\n"), std::string::npos) << "no fresh line after Ctrl-D: " << after;
    EXPECT_EQ(after.find(Prompt), std::string::npos) << after;

    // The next session finds the lines again: Up twice is the track line.
    startShell();
    // The first session ran info, track and the recalled info, in that order. One Up would give
    // the last info, two give the track line; the new child starts with an empty screen, so no
    // "model:" can be left from before.
    typeLine("\x1b[A\x1b[A\r");
    EXPECT_NE(shell_->screen().find("tracking rate: lunar"), std::string::npos) << shell_->screen();
    EXPECT_EQ(shell_->screen().find("model:"), std::string::npos) << shell_->screen();
}

TEST_F(ShellOnTerminal, GreetsThePersonAndCompletesTheWordsAValueMayBe) {
    // Position 0 means the greeting is the very first thing written, before any prompt or escape
    // sequence.
    EXPECT_EQ(shell_->screen().find("tolvane shell on " + device_), 0u) << shell_->screen();
    // No space is typed between the Tab and 0.2, so the completion has to supply both the rest of
    // 256x and the space after it.
    typeLine("jog e 25\t0.2\r");
    EXPECT_NE(shell_->screen().find("rate:      256x"), std::string::npos) << shell_->screen();
    typeLine("config set push-\tof\t\r");
    EXPECT_NE(shell_->screen().find("push time site: off"), std::string::npos) << shell_->screen();
    typeLine("reconn\t\r");
    EXPECT_NE(shell_->screen().find("linked again on " + device_), std::string::npos)
        << shell_->screen();
    typeLine("meridian st\t1\r");
    EXPECT_NE(shell_->screen().find("meridian treatment:    stop"), std::string::npos)
        << shell_->screen();
    shell_->type("quit\r");
    EXPECT_EQ(shell_->finish(Within).exitCode, 0) << shell_->screen();
}

// A terminal types UTF-8 whatever the locale says: the minus sign and the marks of
// degrees, minutes and seconds reach the parser whole.
TEST_F(ShellOnTerminal, TakesTheMinusSignAndTheDegreeMarksTyped) {
    for (const char* locale : {"C.UTF-8", "C", "POSIX"}) {
        SCOPED_TRACE(locale);
        // The old shell must let go before the simulator is replaced. The log is removed too, so
        // that the searches below see only what this locale's shell sent.
        shell_.reset();
        std::remove((folder_ + "/wire.log").c_str());
        sim_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{TOLVANE_SIM_PROGRAM, "--wire-log", folder_ + "/wire.log"});
        device_ = sim_->firstLine(5s);
        startShell(locale);
        typeLine("sync --hour-angle 1 \u221210\r");
        typeLine("sync 5 -5\u00b023\u203228\u2033\r");
        shell_->type("quit\r");
        EXPECT_EQ(shell_->finish(Within).exitCode, 0) << shell_->screen();
        const std::string wire = fileText(folder_ + "/wire.log");
        // Declinations go out in hundredths of an arcsecond: 10° is 10 × 3600 × 100 = 3600000, and
        // 5°23′28″ is 19408 arcseconds, hence 1940800. A lost minus sign would show as the
        // +03600000 ruled out below.
        EXPECT_NE(wire.find(":Sd-03600000#"), std::string::npos) << shell_->screen() << wire;
        EXPECT_NE(wire.find(":Sd-01940800#"), std::string::npos) << shell_->screen() << wire;
        EXPECT_EQ(wire.find(":Sd+03600000#"), std::string::npos) << wire;
    }
}

TEST_F(ShellOnTerminal, CtrlCClearsTheLineAndNothingOfItRuns) {
    shell_->type("goto 1 2");
    // Waiting for the echo makes sure that Ctrl-C meets a line with text on it, not an empty one.
    ASSERT_TRUE(shell_->await("goto 1 2", Within)) << shell_->screen();
    typeLine("\x03");
    typeLine("info\r");
    EXPECT_EQ(count(shell_->screen(), "model:"), 1u) << shell_->screen();
    EXPECT_EQ(fileText(folder_ + "/wire.log").find(":MS1#"), std::string::npos);
    shell_->type("quit\r");
    const auto ending = shell_->finish(Within);
    ASSERT_TRUE(ending.exited) << shell_->screen();
    EXPECT_EQ(ending.exitCode, 0);
}

TEST_F(ShellOnTerminal, SigtermAtThePromptGivesTheTerminalBackAndEndsBySignal) {
    shell_->type("stat");
    // The echo shows that the editor has taken the line over, so the modes read next are the ones
    // it set.
    ASSERT_TRUE(shell_->await("stat", Within)) << shell_->screen();
    // The editor reads key by key, without echo from the terminal itself.
    ASSERT_EQ(shell_->modes().c_lflag & ICANON, 0u);
    shell_->signal(SIGTERM);
    const auto ending = shell_->finish(Within);
    EXPECT_EQ(ending.signal, SIGTERM) << shell_->screen();
    // The modes can still be read after the child has ended, because TerminalChild keeps its own
    // side of the terminal open.
    const termios modes = shell_->modes();
    EXPECT_NE(modes.c_lflag & ICANON, 0u);
    EXPECT_NE(modes.c_lflag & ECHO, 0u);
}

}  // namespace
}  // namespace tolvane::e2e
