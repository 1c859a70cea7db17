// What the built tolvane loads as it starts, and how the settings dialog ends when
// there is no screen for it.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/e2e/child_process.h"

namespace tolvane::e2e {
namespace {

using namespace std::chrono_literals;

constexpr auto EndsWithin = 30s;

class TolvaneStartUp : public testing::Test {
protected:
    void SetUp() override {
        char folder[] = "/tmp/tolvane-start-up-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        folder_ = folder;
        // The wire log on the simulator's standard error: each exchange is an event here.
        sim_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{TOLVANE_SIM_PROGRAM, "--wire-log", "/dev/stderr"});
        ASSERT_TRUE(sim_->started());
        device_ = sim_->firstLine(5s);
        ASSERT_FALSE(device_.empty()) << "tolvane-sim printed no device";
    }

    // tolvane with the variables given ("NAME=value") and without any display but theirs.
    std::unique_ptr<ChildProcess> start(const std::vector<std::string>& variables,
                                        const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{"/usr/bin/env"};
        argv.insert(argv.end(), variables.begin(), variables.end());
        argv.insert(argv.end(),
                    {TOLVANE_PROGRAM, "--settings", folder_ + "/settings.ini", "--port", device_});
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return std::make_unique<ChildProcess>(
            argv, "",
            std::vector<std::string>{"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                                     "XDG_SESSION_TYPE"});
    }
    ChildProcess::Ending tolvane(const std::vector<std::string>& variables,
                                 const std::vector<std::string>& arguments) {
        return start(variables, arguments)->finish(EndsWithin);
    }

    void TearDown() override {
        sim_.reset();
        ::rmdir(folder_.c_str());
    }

    std::string folder_;  // stays empty: no settings are saved
    std::unique_ptr<ChildProcess> sim_;
    std::string device_;
};

// The dynamic loader names every file it maps, those opened with dlopen included.
bool loadedQt(const std::string& loaderLog) {
    return loaderLog.find("file=libQt6") != std::string::npos ||
           loaderLog.find("/libQt6") != std::string::npos;
}

TEST_F(TolvaneStartUp, OnlyTheSettingsSubcommandLoadsQtAndNoneLoadsGnuReadline) {
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"--help"},
                                                      {"info"},
                                                      {"status"},
                                                      {"goto", "--help"},
                                                      {"shell"}}) {
        const auto run = tolvane({"LD_DEBUG=files"}, arguments);
        ASSERT_TRUE(run.exited) << arguments[0];
        EXPECT_EQ(run.exitCode, 0) << arguments[0];
        EXPECT_FALSE(loadedQt(run.error)) << arguments[0];
        // GPL: a binary we ship must not take it in.
        EXPECT_EQ(run.error.find("libreadline"), std::string::npos) << arguments[0];
        EXPECT_NE(run.error.find("file="), std::string::npos) << "the loader logged nothing";
    }
#if defined(TOLVANE_WITH_QT)
    const auto settings = tolvane({"LD_DEBUG=files"}, {"settings"});
    ASSERT_TRUE(settings.exited);
    EXPECT_TRUE(loadedQt(settings.error));
#endif
}

#if defined(TOLVANE_WITH_QT)
TEST_F(TolvaneStartUp, TheSettingsDialogOpensThroughTheQtModuleFilledFromTheMount) {
    const auto dialog = start({"QT_QPA_PLATFORM=offscreen"}, {"settings"});
    // Only the open dialog asks the mount for its site.
    EXPECT_TRUE(sim_->awaitError("host>  :GPC#", EndsWithin));
    dialog->signal(SIGKILL);
    const auto ending = dialog->finish(EndsWithin);
    EXPECT_FALSE(ending.exited) << "the dialog closed by itself: " << ending.error;
}

TEST_F(TolvaneStartUp, TheSettingsDialogOnADisplayThatCannotBeReachedIsOneSentence) {
    const std::string needs =
        "the settings dialog needs a display; set DISPLAY or run under a desktop session\n";
    struct stat unused {};
    ASSERT_NE(::stat("/tmp/.X11-unix/X987", &unused), 0) << "an X server serves :987 here";
    const struct {
        std::vector<std::string> variables;
        std::string sentence;
    } cases[] = {
        {{"DISPLAY=:987"}, "the X display \":987\" cannot be reached; " + needs},
        {{"QT_QPA_PLATFORM=xcb", "DISPLAY=:987"},
         "the X display \":987\" cannot be reached; " + needs},
        {{}, needs},
    };
    for (const auto& c : cases) {
        const auto dialog = tolvane(c.variables, {"settings"});
        ASSERT_TRUE(dialog.exited) << c.sentence;
        EXPECT_EQ(dialog.exitCode, 1) << dialog.error;
        EXPECT_EQ(dialog.error, "tolvane: " + c.sentence);
    }
}
#endif

}  // namespace
}  // namespace tolvane::e2e
