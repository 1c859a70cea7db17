// abort (or stop) from a second terminal while another program holds the port: a
// tolvane holding it is asked and stops all motion; any other holder is named.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "tests/e2e/terminal_child.h"
#include "tests/e2e/tolvane_on_sim.h"

namespace tolvane::e2e {
namespace {

class StopFromElsewhere : public TolvaneOnSim {
protected:
    void SetUp() override {
        TolvaneOnSim::SetUp();
        // The stop requests' folder of this test alone.
        const char* before = std::getenv("XDG_RUNTIME_DIR");
        // Copied at once, since the setenv below may invalidate the pointer getenv returned.
        if (before != nullptr) runtimeBefore_ = before;
        runtime_ = folder_ + "/run";
        ASSERT_EQ(::mkdir(runtime_.c_str(), 0700), 0);
        ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    }
    void TearDown() override {
        // The variable belongs to the whole test process, so it is put back for the tests that
        // follow. A value that was empty before counts as unset.
        if (runtimeBefore_.empty()) ::unsetenv("XDG_RUNTIME_DIR");
        else ::setenv("XDG_RUNTIME_DIR", runtimeBefore_.c_str(), 1);
        TolvaneOnSim::TearDown();
    }

    // What the host sent after text.
    std::string sentAfter(const std::string& text) const {
        const std::string sent = hostBytes();
        // The last occurrence counts, so after several slews only the bytes behind the latest are
        // returned. Text that was never sent gives an empty string, which fails a search for a
        // stop.
        const std::size_t at = sent.rfind(text);
        return at == std::string::npos ? "" : sent.substr(at + text.size());
    }

    std::string runtime_;
    std::string runtimeBefore_;
};

TEST_F(StopFromElsewhere, AnAbortWhileAGotoRunsHasThatTolvaneStopAllMotion) {
    for (const bool json : {false, true}) {
        SCOPED_TRACE(json);
        // A slow slew keeps the goto under way, and so holding the port, while the second program
        // starts and asks.
        startSim({"--slew-speed", "1"});
        auto slew = startTolvane({"goto", "--hour-angle", "1h", "+40"});
        // The slew command on the wire and the first progress line together show that the mount
        // was told to move and that the goto is now waiting for it.
        ASSERT_TRUE(awaitSent(":MS1#", 10s)) << hostBytes();
        ASSERT_TRUE(slew->awaitError("goto: ", 10s));

        const auto abort = json ? tolvane({"--json", "stop"}) : tolvane({"abort"});
        EXPECT_EQ(abort.exitCode, 0) << abort.error;
        if (json) {
            const auto result = nlohmann::json::parse(abort.output);
            EXPECT_EQ(result.at("stopped"), true);
            // The PID ties the answer to this very goto, not just to some tolvane.
            EXPECT_EQ(result.at("stopped_by"),
                      nlohmann::json({{"program", "tolvane"}, {"pid", slew->pid()}}));
        } else {
            EXPECT_NE(abort.output.find("stopped by: tolvane (PID " +
                                        std::to_string(slew->pid()) + ")"),
                      std::string::npos)
                << abort.output;
        }
        EXPECT_NE(abort.error.find("stopped all motion: the mount acknowledged the stop"),
                  std::string::npos)
            << abort.error;

        const auto ended = slew->finish(CommandEndsWithin);
        // A goto that was stopped did not reach its target, so it fails, although the abort that
        // stopped it succeeds.
        EXPECT_EQ(ended.exitCode, 1);
        EXPECT_NE(ended.error.find("the goto was stopped at the request of tolvane (PID "),
                  std::string::npos)
            << ended.error;
        // The stop of all motion, tracking off too, sent once by the goto's own link.
        const std::string after = sentAfter(":MS1#");
        EXPECT_EQ(count(after, ":Q#"), 1u) << after;
        EXPECT_NE(after.find(":ST0#"), std::string::npos) << after;
    }
}

TEST_F(StopFromElsewhere, AShellAwaitingALineStopsAllMotionWhenAskedAndGoesOn) {
    startSim();
    // Lines piped in, the next one not yet written.
    ChildProcess piped({TOLVANE_PROGRAM, "--settings", settings_, "--port", device_, "shell"},
                       ChildProcess::KeepInputOpen{}, DisplayVariables);
    ASSERT_TRUE(piped.sendInput("info\n"));
    // Once info has answered, the shell has nothing left to run and waits for input, which is the
    // state the abort must reach it in.
    ASSERT_TRUE(piped.awaitOutput("model:", 10s));
    const auto abort = tolvane({"abort"});
    EXPECT_EQ(abort.exitCode, 0) << abort.error;
    EXPECT_NE(abort.output.find("stopped by: tolvane (PID " + std::to_string(piped.pid())),
              std::string::npos)
        << abort.output;
    // The shell holds the link and sends the stop itself; a second :Q# would mean that the asker
    // had sent one too.
    EXPECT_EQ(count(hostBytes(), ":Q#"), 1u) << hostBytes();
    // A line written after the stop shows that the shell still reads and still has its link.
    // Closing the input then lets it end by itself.
    ASSERT_TRUE(piped.sendInput("status\n"));
    piped.closeInput();
    const auto ended = piped.finish(CommandEndsWithin);
    EXPECT_EQ(ended.exitCode, 0) << ended.error;
    EXPECT_NE(ended.error.find("asked for the stop of all motion: the mount acknowledged the stop"),
              std::string::npos)
        << ended.error;
    EXPECT_NE(ended.output.find("system state:"), std::string::npos) << ended.output;

    // At a terminal, the line half typed is still there after the notice.
    TerminalChild shell({TOLVANE_PROGRAM, "--settings", settings_, "--port", device_, "shell"},
                        {"XDG_STATE_HOME=" + folder_});
    ASSERT_TRUE(shell.await("tolvane> ", 10s)) << shell.screen();
    shell.type("stat");
    ASSERT_TRUE(shell.await("stat", 10s));
    const auto fromTerminal = tolvane({"stop"});
    EXPECT_EQ(fromTerminal.exitCode, 0) << fromTerminal.error;
    ASSERT_TRUE(shell.await("the mount acknowledged the stop", 10s)) << shell.screen();
    // Later waits start at the notice, because the prompt and the "stat" typed before it are still
    // in the screen text and would match at once.
    const std::size_t notice = shell.screen().find("the mount acknowledged the stop");
    ASSERT_TRUE(shell.await("tolvane> stat", 10s, notice)) << shell.screen();
    // Only the missing letters are typed: status runs only if the editor kept "stat" in its buffer
    // and did not merely redraw it.
    shell.type("us\r");
    ASSERT_TRUE(shell.await("system state:", 10s, notice)) << shell.screen();
    shell.type("quit\r");
    EXPECT_EQ(shell.finish(CommandEndsWithin).exitCode, 0) << shell.screen();
}

TEST_F(StopFromElsewhere, AHolderGoneBeforeItAnswersLeavesThePortToTheAsker) {
    startSim({"--slew-speed", "1"});
    auto slew = startTolvane({"goto", "--hour-angle", "1h", "+40"});
    ASSERT_TRUE(slew->awaitError("goto: ", 10s));
    // A stopped process keeps the port and its socket open but cannot answer, so the asker is left
    // waiting.
    slew->signal(SIGSTOP);
    auto abort = startTolvane({"abort"});
    // The kill has to wait for this line; with the goto gone earlier, abort would find the port
    // free and never ask.
    ASSERT_TRUE(abort->awaitError("asking it to stop all motion", 10s)) << abort->errorOutput();
    slew->signal(SIGKILL);
    const auto ended = abort->finish(CommandEndsWithin);
    EXPECT_EQ(ended.exitCode, 0) << ended.error;
    EXPECT_NE(ended.error.find("let go of the port without an answer"), std::string::npos)
        << ended.error;
    // The kernel closes the dead goto's descriptors, which frees the port, and abort then opens it
    // and sends :Q# itself.
    EXPECT_NE(ended.output.find("stopped: yes"), std::string::npos) << ended.output;
    EXPECT_NE(sentAfter(":MS1#").find(":Q#"), std::string::npos) << hostBytes();
    // The socket the killed goto left is taken over by the next holder.
    auto next = startTolvane({"goto", "--hour-angle", "1h", "+40"});
    ASSERT_TRUE(next->awaitError("goto: ", 10s));
    const auto again = tolvane({"abort"});
    // Naming the new goto's PID shows that the request reached the new holder through the folder
    // where the killed one left its socket.
    EXPECT_NE(again.output.find("stopped by: tolvane (PID " + std::to_string(next->pid())),
              std::string::npos)
        << again.output << again.error;
    next->finish(CommandEndsWithin);
}

TEST_F(StopFromElsewhere, AnotherProgramHoldingThePortIsNamedWithHowToStopTheMountThere) {
    startSim();
    // The test process itself plays the other program. Close-on-exec matters here: an flock
    // belongs to the open file, so a tolvane that inherited the descriptor would share the lock.
    const int held = ::open(device_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const std::string named =
        "is in use by another program: tolvane_e2e_tests (PID " + std::to_string(::getpid()) + ")";

    const auto abort = tolvane({"abort"});
    EXPECT_EQ(abort.exitCode, 1);
    // Only abort adds how to stop the mount; status ends its line right after the PID.
    EXPECT_NE(abort.error.find(named + "; stop the mount from that program, or at the hand "
                                       "controller\n"),
              std::string::npos)
        << abort.error;
    const auto status = tolvane({"status"});
    EXPECT_EQ(status.exitCode, 1);
    EXPECT_NE(status.error.find(named + "\n"), std::string::npos) << status.error;
    // Neither command may write to a port it does not hold, not even a query.
    EXPECT_EQ(hostBytes(), "");
    ::close(held);
}

}  // namespace
}  // namespace tolvane::e2e
