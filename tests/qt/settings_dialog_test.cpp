// The driver's settings dialog on real Qt widgets, against the simulated mount,
// answered as a user would answer it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QSpinBox>
#include <cstdlib>
#include <sstream>

#include "tolvane/x2/widget_names.h"
#include "host/qt/qt_settings_dialog.h"
#include "modal_script.h"
#include "simulated_mount_rig.h"

namespace tolvane::testing {
namespace {

namespace widget = dialog::widget;

// The tests repeat several of these values as literals: 60 minutes as "+060", a park azimuth of 90
// degrees as 6 hours (15 degrees to the hour), and the limit of 15 as what a declined change must
// leave. A value changed here has to be changed there too.
sim::SimOptions mountOnTheDesk() {
    sim::SimOptions options;
    options.mount.latitudeDegrees = 45.5;
    options.mount.longitudeDegrees = 7.25;
    // State 2 is shown as "Working Data Valid". The timer test later switches to state 1, so that
    // its text must differ.
    options.mount.gpsState = 2;
    options.mount.timeSource = 3;
    options.mount.utcOffsetMinutes = 60;
    options.mount.daylightSaving = true;
    options.mount.parkAzimuthDegrees = 90.0;
    options.mount.parkAltitudeDegrees = 20.0;
    // With 0 the dialog must open with the stop button checked and the flip button unchecked.
    options.mount.meridianTreatment = 0;
    options.mount.meridianDegrees = 7;
    options.mount.altitudeLimitDegrees = 15;
    options.mount.startMillisSinceJ2000 = 730555200000.0;
    return options;
}

class SettingsDialogTest : public ::testing::Test {
protected:
    // The dialog is filled from the mount, so the link has to be open first. A fatal failure here
    // makes GoogleTest skip the test body.
    void SetUp() override { ASSERT_EQ(rig.mount->openLink(), 0); }

    // Opens the settings dialog the way `tolvane settings` does.
    int runDialog() {
        // Every run expects this stream to stay empty, even the one with a refused offset, because
        // that error appears in a message box instead.
        std::ostringstream messages;
        const int result = qtgui::runQtSettingsDialog(*rig.mount, messages);
        EXPECT_EQ(messages.str(), "");
        return result;
    }

    SimulatedMountRig rig{mountOnTheDesk()};
    ModalScript script;
};

TEST_F(SettingsDialogTest, OpensFilledFromTheMount) {
    // The step is queued before runDialog(), which does not return until the dialog has closed.
    // The widgets can therefore be checked only from inside the step.
    script.then([](QDialog& d) {
        EXPECT_DOUBLE_EQ(widgetValue(d, widget::ParkAzimuth), 6.0);  // 90 degrees in hours
        EXPECT_DOUBLE_EQ(widgetValue(d, widget::ParkAltitude), 20.0);
        EXPECT_EQ(widgetText(d, widget::UtcOffset), QStringLiteral("+060"));
        EXPECT_EQ(comboIndex(d, widget::DaylightSaving), 1);
        EXPECT_TRUE(widgetChecked(d, widget::UtcGood));
        EXPECT_TRUE(widgetChecked(d, widget::DstGood));
        EXPECT_TRUE(widgetChecked(d, widget::MeridianStop));
        EXPECT_FALSE(widgetChecked(d, widget::MeridianFlip));
        EXPECT_EQ(widgetValue(d, widget::MeridianDegrees), 7.0);
        EXPECT_EQ(widgetValue(d, widget::AltitudeLimit), 15.0);
        // The status panel, filled when the dialog opened.
        EXPECT_EQ(widgetText(d, widget::GpsState), QStringLiteral("Working Data Valid"));
        EXPECT_EQ(widgetText(d, widget::TimeSource), QStringLiteral("GPS Controller"));
        EXPECT_EQ(widgetText(d, widget::SystemState),
                  QStringLiteral("mount stopped at zero position"));
        EXPECT_TRUE(widgetChecked(d, widget::AtZero));
        EXPECT_TRUE(widgetText(d, widget::LatLong).startsWith(QStringLiteral("45.500000/")));
        EXPECT_EQ(widgetText(d, widget::Verdict),
                  QStringLiteral("Do Not Slew"));  // zero unconfirmed
        // These controls must be usable as soon as the dialog opens, even though the verdict is
        // still "Do Not Slew".
        for (const char* name : {widget::ParkAzimuth, widget::UtcOffset, widget::SetPark,
                                 widget::ZeroConfirmed, widget::Ok}) {
            EXPECT_TRUE(d.findChild<QWidget*>(name)->isEnabled()) << name;
        }
        // The picture in the README comes from here.
        if (const char* picture = std::getenv("TOLVANE_SETTINGS_SCREENSHOT")) {
            // The picture is taken while the dialog is still open. Without the environment
            // variable nothing is written.
            EXPECT_TRUE(d.grab().save(QString::fromLocal8Bit(picture)));
        }
        // Closing the dialog is up to the step; if it stayed open, runDialog() would not return.
        d.reject();
    });
    // A cancelled dialog also gives 0, so the result does not tell which button closed it.
    EXPECT_EQ(runDialog(), 0);
    EXPECT_TRUE(script.allAnswered());
    EXPECT_EQ(script.shown().size(), 1u);
}

TEST_F(SettingsDialogTest, TheAltitudeLimitButtonSendsTheLimitOnlyWhenConfirmed) {
    // The declined run has to come first. Both runs share one mount, and after a confirmed change
    // to 25 a declined run could no longer find the 15 it expects.
    for (const bool confirmed : {false, true}) {
        SCOPED_TRACE(confirmed ? "confirmed" : "declined");
        // Each run needs two steps, one for the settings dialog and one for the confirmation its
        // button raises.
        script
            .then([](QDialog& d) {
                d.findChild<QSpinBox*>(widget::AltitudeLimit)->setValue(25);
                ModalScript::click(d, widget::SetAltitudeLimit);
                d.reject();
            })
            .then(confirmed ? ModalScript::accept() : ModalScript::cancel());
        EXPECT_EQ(runDialog(), 0);
        EXPECT_EQ(rig.mountState().altitudeLimitDegrees, confirmed ? 25 : 15);
    }
    // Two runs with two dialogs each make four. Index 1 is the confirmation of the first run.
    ASSERT_EQ(script.shown().size(), 4u);
    EXPECT_EQ(script.shown()[1].text,
              QStringLiteral("Are you sure you want to set the altitude limit ?"));
    EXPECT_TRUE(script.allAnswered());
}

// The scripted step alters the mount and returns with the dialog still open. A later tick lets the
// driver refresh the panel, after which the tap's callback copies the widgets and closes the
// dialog. The copies are compared once the dialog has gone.
TEST_F(SettingsDialogTest, TheTimerKeepsTheStatusPanelWithTheMount) {
    bool mountChanged = false;
    QString systemState;
    QString gpsState;
    // It starts as true so that the final check can pass only if the callback really read an
    // unchecked box. The two strings start empty for the same reason.
    bool parkedBox = true;
    rig.tap.afterEvent = [&](const std::string& event) {
        // A tick that comes before the change must not close the dialog, since the panel would
        // still show the old state.
        if (event != "on_timer" || !mountChanged) return;
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // The tap calls the driver before this callback, so the panel has already been updated for
        // this tick.
        systemState = widgetText(*dialog, widget::SystemState);
        gpsState = widgetText(*dialog, widget::GpsState);
        parkedBox = widgetChecked(*dialog, widget::AtZero);
        dialog->reject();
    };
    script.then([&](QDialog&) {
        rig.simulator->alter([](sim::MountModel& model) {
            model.setGpsState(1);
            model.park();  // leaves the zero position
        });
        mountChanged = true;  // the dialog stays open for the next tick
    });
    EXPECT_EQ(runDialog(), 0);
    EXPECT_EQ(systemState, QStringLiteral("mount slewing"));
    EXPECT_EQ(gpsState, QStringLiteral("Working not Received Data"));
    EXPECT_FALSE(parkedBox);
}

TEST_F(SettingsDialogTest, OkSendsAChangedUtcOffsetAndDaylightSaving) {
    script.then([](QDialog& d) {
        d.findChild<QLineEdit*>(widget::UtcOffset)->setText(QStringLiteral("+120"));
        // Index 1 stands for daylight saving on, as the first test shows. Index 2 turns it off,
        // which the mount state confirms below.
        d.findChild<QComboBox*>(widget::DaylightSaving)->setCurrentIndex(2);
        ModalScript::click(d, widget::Ok);
    });
    EXPECT_EQ(runDialog(), 0);
    EXPECT_EQ(rig.mountState().utcOffset, "+120");
    EXPECT_FALSE(rig.mountState().daylightSaving);
    // A valid change raises no message box, so the settings dialog is the only one shown.
    EXPECT_EQ(script.shown().size(), 1u);
}

TEST_F(SettingsDialogTest, AnOffsetWithoutSignIsRefusedInAMessageAfterTheDialogCloses) {
    // The second step is for the error box. The refused text never reaches the mount, which keeps
    // its "+060".
    script
        .then([](QDialog& d) {
            d.findChild<QLineEdit*>(widget::UtcOffset)->setText(QStringLiteral("480"));
            ModalScript::click(d, widget::Ok);
        })
        .then(ModalScript::accept());
    // The run gives 0 here too, so a refused value can be recognised only by the message and the
    // unchanged mount.
    EXPECT_EQ(runDialog(), 0);
    EXPECT_EQ(rig.mountState().utcOffset, "+060");
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(script.shown()[1].title, QStringLiteral("Error"));
    EXPECT_EQ(script.shown()[1].text,
              QStringLiteral("You must prefix your offset with a + or - sign"));
}

}  // namespace
}  // namespace tolvane::testing
