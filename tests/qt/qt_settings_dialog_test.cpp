/*
 * Covers the check that explains why no display can be used, and the function that runs a driver's
 * settings dialog after that check. The first is fed with made-up variables and probes, so its
 * cases neither read nor change the real environment. The second gets a stub driver that counts
 * its runs, with the real display variables cleared where a missing display is wanted. Its result
 * is either an error code with one sentence in the message stream, or the driver's own return
 * value with no message.
 */
#include "host/qt/qt_settings_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "host/qt/display_reachability.h"
#include "host/qt/qt_gui_errors.h"
#include "tolvane/x2/capability_ids.h"

namespace tolvane::testing {
namespace {

namespace error = qtgui::error;

// Which platforms Qt would try, and what answers on this imagined machine.
struct Machine {
    std::map<std::string, std::string> variables;
    // What the two reachability probes report. Both start false, so a case has to state which
    // display answers.
    bool xAnswers = false;
    bool waylandAnswers = false;
    std::vector<std::string> plugins{"xcb", "offscreen", "wayland"};
};

// Runs the check against the imagined machine. The lookup hands out pointers into the machine's
// own strings, which outlive the call.
std::string problemOn(const Machine& machine) {
    const auto lookup = [&](const char* name) -> const char* {
        const auto found = machine.variables.find(name);
        // Like getenv, this tells an unset variable (null) from one set to an empty text. The
        // cases expect the same message for both.
        return found == machine.variables.end() ? nullptr : found->second.c_str();
    };
    const qtgui::PlatformProbes probes{
        [&](const std::string& platform) {
            return std::find(machine.plugins.begin(), machine.plugins.end(), platform) !=
                   machine.plugins.end();
        },
        [&] { return machine.xAnswers; }, [&] { return machine.waylandAnswers; }};
    return qtgui::displayProblem(lookup, probes);
}

TEST(DisplayProblem, NamesTheDisplayThatCannotBeReachedBeforeQtWouldAbort) {
    const std::string needs = qtgui::NoDisplayMessage;
    // Each machine lists variables, X answer, Wayland answer and plug-ins; whatever is left out
    // keeps its default. An empty expected text means the display is usable. For "xcb:nograb" the
    // part after the colon is an option, so the message is about display ":2" and not about an
    // unknown plug-in. "wayland;xcb" is a list tried in turn: Wayland does not answer but X does,
    // so there is no problem.
    const struct {
        Machine machine;
        std::string expected;
    } cases[] = {
        {{}, needs},
        {{{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}}}, needs},
        {{{{"HOME", "/root"}}}, needs},
        {{{{"DISPLAY", ":0"}}, true}, ""},
        {{{{"DISPLAY", ":987"}}, false}, "the X display \":987\" cannot be reached; " + needs},
        {{{{"WAYLAND_DISPLAY", "wayland-0"}}, false, true}, ""},
        {{{{"WAYLAND_DISPLAY", "wayland-1"}}, false, false},
         "the Wayland display \"wayland-1\" cannot be reached; " + needs},
        // A Wayland session falls back to X, as Qt does.
        {{{{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":1"}}, true, false}, ""},
        {{{{"XDG_SESSION_TYPE", "wayland"}}, false, false},
         "the Wayland display \"wayland-0\" cannot be reached; " + needs},
        {{{{"QT_QPA_PLATFORM", "offscreen"}}}, ""},
        {{{{"QT_QPA_PLATFORM", "xcb:nograb"}, {"DISPLAY", ":2"}}, false},
         "the X display \":2\" cannot be reached; " + needs},
        {{{{"QT_QPA_PLATFORM", "wayland;xcb"}, {"DISPLAY", ":0"}}, true, false}, ""},
        {{{{"QT_QPA_PLATFORM", "xcb"}}, true},
         "Qt's \"xcb\" platform needs DISPLAY, which is not set; " + needs},
        {{{{"QT_QPA_PLATFORM", "vnc"}}}, "Qt has no \"vnc\" platform plug-in; " + needs},
        {{{{"DISPLAY", ":0"}}, true, false, {"offscreen"}},
         "Qt has no \"xcb\" platform plug-in; " + needs},
    };
    for (const auto& c : cases) {
        std::string shown;
        // Spells out the variables, so that a failure shows which case it belongs to.
        for (const auto& [name, value] : c.machine.variables) shown += name + "=" + value + " ";
        EXPECT_EQ(problemOn(c.machine), c.expected) << shown;
    }
}

// A driver whose settings dialog notes how it was called.
class DialogDriver final : public MountDriverInterface, public ModalSettingsDialogInterface {
public:
    int deviceKind() const override { return 12; }
    // Returns 0 either way, so a caller learns that a capability is absent from the null pointer
    // alone. The cast selects the dialog interface's own base subobject; passing plain this
    // through void* could give the wrong address, because that interface is the second base.
    int lookupCapability(const char* identifier, void** answer) override {
        const bool dialog =
            withDialog && std::string(identifier) == capability::ModalSettingsDialog;
        *answer = dialog ? static_cast<ModalSettingsDialogInterface*>(this) : nullptr;
        return 0;
    }
    int openLink() override { return 0; }
    int closeLink() override { return 0; }
    bool queryLinked() const override { return false; }
    void reportDeviceName(TextOutInterface&) override {}
    void reportDeviceTitle(TextOutInterface&) override {}
    void reportDescription(TextOutInterface&) override {}
    void reportFirmware(TextOutInterface&) override {}
    void reportModel(TextOutInterface&) override {}
    double reportDriverVersion() override { return 1.0; }
    bool queryNeedsRefraction() override { return false; }
    int reportRaDec(double&, double&) override { return 0; }
    int abortMotion() override { return 0; }
    int prepareSettingsDialog() override { return 0; }
    int runSettingsDialog() override {
        ++runs;
        // instance() is null without an application, and the cast also fails for a
        // QCoreApplication that is no QApplication, so this is true only when widgets can be used.
        ranWithApplication = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
        // An arbitrary value that the last test expects to get back unchanged.
        return 211;
    }

    bool withDialog = true;
    int runs = 0;
    bool ranWithApplication = false;
};

// Clears the display variables for one test and puts them back after it.
class NoDisplay {
public:
    NoDisplay() {
        for (const char* name : Names) {
            // The value is copied into the map before unsetenv, which may invalidate the pointer
            // from getenv. Variables that were not set are not saved.
            if (const char* value = std::getenv(name)) saved_[name] = value;
            unsetenv(name);
        }
    }
    ~NoDisplay() {
        // Only saved variables are put back, so one that was unset before stays unset.
        for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
    }

private:
    static constexpr const char* Names[] = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    std::map<std::string, std::string> saved_;
};

TEST(RunQtSettingsDialog, WithoutADisplaySaysSoInOneSentenceAndOpensNothing) {
    DialogDriver driver;
    std::ostringstream messages;
    {
        // The inner block restores the variables right after the call.
        NoDisplay none;
        EXPECT_EQ(qtgui::runQtSettingsDialog(driver, messages), error::NoDisplay);
    }
    EXPECT_EQ(messages.str(),
              "the settings dialog needs a display; set DISPLAY or run under a desktop session\n");
    EXPECT_EQ(driver.runs, 0);
}

TEST(RunQtSettingsDialog, ADriverWithoutASettingsDialogIsAnError) {
    DialogDriver driver;
    // Makes the capability lookup answer null.
    driver.withDialog = false;
    std::ostringstream messages;
    EXPECT_EQ(qtgui::runQtSettingsDialog(driver, messages), error::NoSettingsDialog);
    EXPECT_EQ(messages.str(), "the driver has no settings dialog\n");
}

TEST(RunQtSettingsDialog, RunsTheDriversDialogWithTheApplicationAndReturnsItsResult) {
    DialogDriver driver;
    std::ostringstream messages;
    // The driver's result passes through as it is, and the message stream stays empty.
    EXPECT_EQ(qtgui::runQtSettingsDialog(driver, messages), 211);
    EXPECT_EQ(driver.runs, 1);
    EXPECT_TRUE(driver.ranWithApplication);
    EXPECT_EQ(messages.str(), "");
}

}  // namespace
}  // namespace tolvane::testing
