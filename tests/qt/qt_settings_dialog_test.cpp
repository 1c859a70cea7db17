#include "host/qt/qt_settings_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <map>
#include <optional>
#include <sstream>
#include <string>

#include "host/qt/qt_gui_errors.h"
#include "tolvane/x2/capability_ids.h"

namespace tolvane::testing {
namespace {

namespace error = qtgui::error;

TEST(DisplayAvailable, NeedsAnXOrWaylandDisplayOrAChosenQtPlatform) {
    using Environment = std::map<std::string, std::string>;
    const struct {
        Environment variables;
        bool expected;
    } cases[] = {
        {{}, false},
        {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}}, false},
        {{{"DISPLAY", ":0"}}, true},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, true},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, true},
        {{{"HOME", "/root"}}, false},
    };
    for (const auto& c : cases) {
        const auto lookup = [&](const char* name) -> const char* {
            const auto found = c.variables.find(name);
            return found == c.variables.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(qtgui::displayAvailable(lookup), c.expected) << c.variables.size();
    }
}

// A driver whose settings dialog notes how it was called.
class DialogDriver final : public MountDriverInterface, public ModalSettingsDialogInterface {
public:
    int deviceKind() const override { return 12; }
    int lookupCapability(const char* identifier, void** answer) override {
        const bool dialog = withDialog && std::string(identifier) == capability::ModalSettingsDialog;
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
        ranWithApplication = qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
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
            if (const char* value = std::getenv(name)) saved_[name] = value;
            unsetenv(name);
        }
    }
    ~NoDisplay() {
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
        NoDisplay none;
        EXPECT_EQ(qtgui::runQtSettingsDialog(driver, messages), error::NoDisplay);
    }
    EXPECT_EQ(messages.str(),
              "the settings dialog needs a display; set DISPLAY or run under a desktop session\n");
    EXPECT_EQ(driver.runs, 0);
}

TEST(RunQtSettingsDialog, ADriverWithoutASettingsDialogIsAnError) {
    DialogDriver driver;
    driver.withDialog = false;
    std::ostringstream messages;
    EXPECT_EQ(qtgui::runQtSettingsDialog(driver, messages), error::NoSettingsDialog);
    EXPECT_EQ(messages.str(), "the driver has no settings dialog\n");
}

TEST(RunQtSettingsDialog, RunsTheDriversDialogWithTheApplicationAndReturnsItsResult) {
    DialogDriver driver;
    std::ostringstream messages;
    EXPECT_EQ(qtgui::runQtSettingsDialog(driver, messages), 211);
    EXPECT_EQ(driver.runs, 1);
    EXPECT_TRUE(driver.ranWithApplication);
    EXPECT_EQ(messages.str(), "");
}

}  // namespace
}  // namespace tolvane::testing
