// The plug-in's own dialog files, built by the Qt loader, against the widget
// names and kinds the driver's code uses.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <string>

#include "tolvane/x2/widget_names.h"
#include "host/qt/qt_gui_loader.h"
#include "host/qt/ui_folder.h"
#include "modal_script.h"
#include "recording_event_sink.h"

namespace tolvane::testing {
namespace {

namespace widget = dialog::widget;

class DialogFilesTest : public ::testing::Test {
protected:
    // Returns the exchange that belongs to the loader, so a later load replaces the dialog behind
    // it.
    GuiExchangeInterface& load(const char* fileName) {
        int deviceKind = 12;
        int instanceIndex = 0;
        EXPECT_EQ(loader.load(fileName, deviceKind, instanceIndex), 0) << fileName;
        EXPECT_NE(loader.exchange(), nullptr);
        return *loader.exchange();
    }
    QWidget* find(const char* name) const {
        return loader.dialog()->findChild<QWidget*>(QString::fromUtf8(name));
    }
    // Taking the array by reference lets the compiler deduce N, so the loop covers each entry of
    // the table. A missing widget ends only this helper, because ASSERT_NE returns from the
    // function it stands in; the calling test goes on.
    template <std::size_t N>
    void expectWidgets(const dialog::DialogWidget (&widgets)[N]) {
        for (const dialog::DialogWidget& expected : widgets) {
            QWidget* found = find(expected.name);
            ASSERT_NE(found, nullptr) << expected.name;
            // inherits() walks up the class chain, so a subclass of the expected Qt class passes
            // too.
            EXPECT_TRUE(found->inherits(dialog::qtClassOf(expected.kind)))
                << expected.name << " is a " << found->metaObject()->className() << ", not a "
                << dialog::qtClassOf(expected.kind);
        }
    }

    // Declared before the loader, which is given its address, so the sink is destroyed after the
    // loader.
    RecordingEventSink sink;
    qtgui::QtGuiLoader loader{qtgui::uiFolderBeside(TOLVANE_LIBRARY_PATH), &sink};
};

TEST_F(DialogFilesTest, TheSettingsDialogHasEveryWidgetTheDriverUsesOfItsKind) {
    load(dialog::SettingsDialogFile);
    expectWidgets(dialog::SettingsDialogWidgets);
    auto* daylightSaving = qobject_cast<QComboBox*>(find(widget::DaylightSaving));
    ASSERT_NE(daylightSaving, nullptr);
    // At least three entries make the indexes 0, 1 and 2 valid; a longer list passes as well.
    EXPECT_GE(daylightSaving->count(), 3);
}

TEST_F(DialogFilesTest, TheConfirmationDialogHasItsQuestionAndButtons) {
    load(dialog::ConfirmationDialogFile);
    expectWidgets(dialog::ConfirmationDialogWidgets);
}

TEST_F(DialogFilesTest, EveryNamedWidgetSitsInsideTheHostContainer) {
    for (const char* fileName : {dialog::SettingsDialogFile, dialog::ConfirmationDialogFile}) {
        load(fileName);
        // Looked up again for each file, because the second load replaces the dialog that held the
        // first form.
        QWidget* form = find("X2Form");
        ASSERT_NE(form, nullptr) << fileName;
        // Compares the exact class name, so a subclass of QFrame, such as QLabel, would fail here
        // although inherits() would accept it.
        EXPECT_STREQ(form->metaObject()->className(), "QFrame");
        // The search is recursive, so widgets nested at any depth are checked. Unnamed ones are
        // skipped, as no code can ask for them by name.
        for (QWidget* named : loader.dialog()->findChildren<QWidget*>()) {
            if (named == form || named->objectName().isEmpty()) continue;
            if (named->objectName().startsWith(QLatin1String("qt_"))) continue;  // Qt's own parts
            EXPECT_TRUE(form->isAncestorOf(named))
                << fileName << ": " << named->objectName().toStdString();
        }
    }
}

TEST_F(DialogFilesTest, TheMeridianButtonsAreExclusive) {
    GuiExchangeInterface& exchange = load(dialog::SettingsDialogFile);
    const char* stop = dialog::MeridianChoices[0];
    const char* flip = dialog::MeridianChoices[1];
    // Three passes make both buttons prove that they clear the other: the second turns flip on
    // while stop is on, the third does the reverse. The first pass alone could succeed just
    // because stop was already the chosen one.
    for (const auto& [chosen, other] :
         {std::pair{stop, flip}, std::pair{flip, stop}, std::pair{stop, flip}}) {
        int on = 1;
        exchange.setChecked(chosen, on);
        EXPECT_NE(exchange.isChecked(chosen), 0) << chosen;
        EXPECT_EQ(exchange.isChecked(other), 0) << other;
    }
    auto* stopButton = qobject_cast<QAbstractButton*>(find(stop));
    auto* flipButton = qobject_cast<QAbstractButton*>(find(flip));
    ASSERT_NE(stopButton, nullptr);
    ASSERT_NE(flipButton, nullptr);
    // Radio buttons with the same parent exclude each other even without a group, so the loop
    // above could pass without one. These checks require a real QButtonGroup shared by both.
    ASSERT_NE(stopButton->group(), nullptr);
    EXPECT_EQ(stopButton->group(), flipButton->group());
    EXPECT_TRUE(stopButton->group()->exclusive());
    EXPECT_EQ(stopButton->group()->objectName(), QLatin1String(dialog::MeridianButtonGroup));
}

TEST_F(DialogFilesTest, IndicatorsAreNotEditableAndTheLimitControlsStartEnabled) {
    load(dialog::SettingsDialogFile);
    for (const char* indicator : dialog::IndicatorBoxes) {
        ASSERT_NE(find(indicator), nullptr) << indicator;
        EXPECT_FALSE(find(indicator)->isEnabled()) << indicator;
    }
    // The driver disables these when unlinked but never enables them.
    for (const char* name : {widget::AltitudeLimit, widget::SetAltitudeLimit, widget::MeridianStop,
                             widget::MeridianFlip, widget::MeridianDegrees, widget::SetMeridian}) {
        ASSERT_NE(find(name), nullptr) << name;
        // isEnabled() is also false when a parent is disabled, so a disabled container around
        // these controls would be caught too.
        EXPECT_TRUE(find(name)->isEnabled()) << name;
    }
}

TEST_F(DialogFilesTest, TheSettingsDialogsButtonsRaiseTheEventsTheDriverHandles) {
    load(dialog::SettingsDialogFile);
    const char* actions[] = {widget::SetPark,          widget::GotoZero,     widget::SearchZero,
                             widget::GotoFlats,        widget::PushDateTime, widget::PushLocation,
                             widget::SetAltitudeLimit, widget::SetMeridian};
    ModalScript script;
    // The lambda runs inside loader.run() below, while the locals it captures by reference are
    // still alive. Ok comes last because it closes the dialog and ends the run.
    script.then([&](QDialog& d) {
        for (const char* action : actions) ModalScript::click(d, action);
        ModalScript::click(d, widget::Ok);
    });
    bool okPressed = false;
    ASSERT_EQ(loader.run(okPressed), 0);
    EXPECT_TRUE(okPressed);
    std::vector<std::string> expected;
    // An event is named after its button: an object called "go" would give "on_go_clicked". Ok is
    // not in the list, since it must raise no event, and the clicks must arrive in the order they
    // were made.
    for (const char* action : actions) expected.push_back(std::string("on_") + action + "_clicked");
    EXPECT_EQ(sink.clicks(), expected);
}

TEST_F(DialogFilesTest, TheConfirmationDialogReportsOkAndCancel) {
    GuiExchangeInterface& exchange = load(dialog::ConfirmationDialogFile);
    exchange.setText(widget::Question, "Are you sure you want to set the altitude limit ?");
    ModalScript script;
    // One answer for each of the two runs below, which show the same loaded dialog again.
    script.then([](QDialog& d) { ModalScript::click(d, widget::Ok); }).then([](QDialog& d) {
        ModalScript::click(d, widget::Cancel);
    });
    for (bool expected : {true, false}) {
        // Starts as the opposite of the expected result, so a run that left it unwritten would
        // fail.
        bool okPressed = !expected;
        ASSERT_EQ(loader.run(okPressed), 0);
        EXPECT_EQ(okPressed, expected);
    }
    // Fatal on purpose: the next check reads the first element.
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(script.shown()[0].text,
              QStringLiteral("Are you sure you want to set the altitude limit ?"));
}

}  // namespace
}  // namespace tolvane::testing
