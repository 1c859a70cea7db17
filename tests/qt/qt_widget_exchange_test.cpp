/*
 * Drives the interface that reaches widgets by name, and compares its return codes with the state
 * of the real Qt widgets. The fixture loads one form per test, without running it; tests then
 * write through the exchange and read from the widget, or the other way round. Calls with a status
 * return 0 or an error code, while comboIndex and isChecked have no room for one and fall back to
 * -1 and 0. Refused calls are also checked for leaving the widget as it was.
 */
#include "host/qt/qt_widget_exchange.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSpinBox>
#include <cmath>
#include <string>

#include "host/qt/qt_gui_errors.h"
#include "host/qt/qt_gui_loader.h"
#include "modal_script.h"

namespace tolvane::testing {
namespace {

namespace error = qtgui::error;

class QtWidgetExchangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        int deviceKind = 12;
        int instanceIndex = 0;
        // A fatal failure in SetUp skips the test body, so the tests can use the exchange without
        // checking it for null.
        ASSERT_EQ(loader.load("probe.ui", deviceKind, instanceIndex), 0);
        exchange = loader.exchange();
        ASSERT_NE(exchange, nullptr);
    }

    // Searches by name and Qt class together, so a widget of another class under that name counts
    // as missing.
    template <class Widget>
    Widget& widget(const char* name) {
        auto* found = loader.dialog()->findChild<Widget*>(QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }

    std::string text(const char* name, int size = 256) {
        // The buffer holds no zero byte at first, so a terminator inside it can only have come
        // from getText.
        std::string buffer(static_cast<std::size_t>(size), '\x7f');
        EXPECT_EQ(exchange->getText(name, buffer.data(), size), 0) << name;
        return buffer.c_str();
    }

    // No event sink is needed, as these tests raise no events.
    qtgui::QtGuiLoader loader{TOLVANE_QT_TEST_FORMS, nullptr};
    GuiExchangeInterface* exchange = nullptr;
};

TEST_F(QtWidgetExchangeTest, TextsRoundTripThroughEveryKindThatShowsOne) {
    // The accented letters are outside ASCII, so the texts also test the conversion between UTF-8
    // and QString in both directions.
    for (const char* name : {"label", "lineEdit", "checkBox", "pushButton_go", "comboEditable"}) {
        EXPECT_EQ(exchange->setText(name, "+330 été"), 0) << name;
        EXPECT_EQ(text(name), "+330 été") << name;
    }
    // Reads the label directly: a wrong encoding used for both writing and reading would cancel
    // out in the loop above.
    EXPECT_EQ(widget<QLabel>("label").text(), QStringLiteral("+330 été"));
}

TEST_F(QtWidgetExchangeTest, AFixedComboTakesOnlyTheTextOfAnEntry) {
    EXPECT_EQ(exchange->setText("comboBox", "third"), 0);
    EXPECT_EQ(widget<QComboBox>("comboBox").currentIndex(), 2);
    EXPECT_EQ(text("comboBox"), "third");
    // The combo cannot be edited, so a text that matches no entry is refused and the selection
    // stays at index 2.
    EXPECT_EQ(exchange->setText("comboBox", "fourth"), error::WrongWidgetKind);
    EXPECT_EQ(widget<QComboBox>("comboBox").currentIndex(), 2);
}

TEST_F(QtWidgetExchangeTest, ALongTextIsCutToTheBufferAndTerminated) {
    exchange->setText("lineEdit", "abcdefg");
    // The size includes the terminator: 5 bytes hold four characters of "abcdefg", and 1 byte
    // holds the terminator alone.
    EXPECT_EQ(text("lineEdit", 5), "abcd");
    EXPECT_EQ(text("lineEdit", 1), "");
    // "é" is two bytes: never half of it.
    exchange->setText("lineEdit", "aé");
    // "aé" needs three bytes and a terminator. With size 3 there is room for two bytes of text,
    // but the second would be half of "é", so only "a" remains; size 4 holds it all.
    EXPECT_EQ(text("lineEdit", 3), "a");
    EXPECT_EQ(text("lineEdit", 4), "aé");
}

TEST_F(QtWidgetExchangeTest, EnablesAndDisablesAnyWidget) {
    for (bool enabled : {false, true}) {
        for (const char* name : {"spinBox", "pushButton_go", "label", "comboBox"}) {
            bool value = enabled;
            EXPECT_EQ(exchange->setEnabled(name, value), 0);
            EXPECT_EQ(loader.dialog()->findChild<QWidget*>(name)->isEnabled(), enabled) << name;
        }
    }
}

TEST_F(QtWidgetExchangeTest, ComboIndexWithinTheEntries) {
    // The cases build on each other, because a refused index keeps the selection made before it: 3
    // fails after 2 was set, so 2 stays. The entries are 0 to 2; -1 is accepted too and clears the
    // selection, but -2 is not.
    const struct {
        int index;
        int expected;
        int currentAfter;
    } cases[] = {
        {1, 0, 1},   {2, 0, 2}, {3, error::IndexOutOfRange, 2}, {-2, error::IndexOutOfRange, 2},
        {-1, 0, -1}, {0, 0, 0}};
    for (const auto& c : cases) {
        int index = c.index;
        EXPECT_EQ(exchange->setComboIndex("comboBox", index), c.expected) << c.index;
        EXPECT_EQ(exchange->comboIndex("comboBox"), c.currentAfter) << c.index;
    }
    int index = 0;
    EXPECT_EQ(exchange->setComboIndex("lineEdit", index), error::WrongWidgetKind);
    // The same -1 that stands for no selection, so a caller cannot tell the two apart by this
    // call.
    EXPECT_EQ(exchange->comboIndex("lineEdit"), -1);
}

TEST_F(QtWidgetExchangeTest, CheckedFollowsAnyNonZeroValue) {
    // Each value flips the state left by the one before, so a call that did nothing would be
    // noticed. 2 counts as checked, just like 1.
    for (int value : {1, 0, 2, 0}) {
        int checked = value;
        EXPECT_EQ(exchange->setChecked("checkBox", checked), 0);
        EXPECT_EQ(widget<QCheckBox>("checkBox").isChecked(), value != 0) << value;
        EXPECT_EQ(exchange->isChecked("checkBox") != 0, value != 0) << value;
    }
    // A disabled indicator box still shows what the driver sets.
    bool disabled = false;
    // Disabling blocks the user's input only; changes made by code must still arrive.
    exchange->setEnabled("checkBox", disabled);
    int on = 1;
    EXPECT_EQ(exchange->setChecked("checkBox", on), 0);
    EXPECT_NE(exchange->isChecked("checkBox"), 0);

    int checked = 1;
    // A push button shares the QAbstractButton base with a check box, yet it is refused here, so
    // having that base is not enough.
    EXPECT_EQ(exchange->setChecked("pushButton_go", checked), error::WrongWidgetKind);
    EXPECT_EQ(exchange->isChecked("pushButton_go"), 0);
    EXPECT_EQ(exchange->setChecked("label", checked), error::WrongWidgetKind);
}

TEST_F(QtWidgetExchangeTest, NumericValuesAndStyleSheetsAsProperties) {
    int limit = 30;
    EXPECT_EQ(exchange->setIntProperty("spinBox", "value", limit), 0);
    EXPECT_EQ(widget<QSpinBox>("spinBox").value(), 30);
    // Changed on the Qt side first, so the read below cannot succeed by returning the 30 written
    // earlier.
    widget<QSpinBox>("spinBox").setValue(42);
    int read = 0;
    EXPECT_EQ(exchange->intProperty("spinBox", "value", read), 0);
    EXPECT_EQ(read, 42);

    double azimuth = 12.5;
    EXPECT_EQ(exchange->setDoubleProperty("doubleSpinBox", "value", azimuth), 0);
    EXPECT_DOUBLE_EQ(widget<QDoubleSpinBox>("doubleSpinBox").value(), 12.5);
    // A QDoubleSpinBox rounds to its number of decimals and clamps to its range, so the form must
    // allow two decimals and values up to at least 270.25.
    widget<QDoubleSpinBox>("doubleSpinBox").setValue(270.25);
    double readDouble = 0.0;
    EXPECT_EQ(exchange->doubleProperty("doubleSpinBox", "value", readDouble), 0);
    EXPECT_DOUBLE_EQ(readDouble, 270.25);

    EXPECT_EQ(exchange->setTextProperty("label", "styleSheet", "color:  #ff0040;"), 0);
    EXPECT_EQ(widget<QLabel>("label").styleSheet(), QStringLiteral("color:  #ff0040;"));
}

TEST_F(QtWidgetExchangeTest, PropertiesTheWidgetLacksAreRefusedAndNeverAdded) {
    int value = 5;
    double number = 1.0;
    EXPECT_EQ(exchange->setIntProperty("label", "value", value), error::UnknownProperty);
    // QObject::setProperty would silently add an undeclared name as a dynamic property. An invalid
    // variant shows that the exchange did not let that happen.
    EXPECT_FALSE(widget<QLabel>("label").property("value").isValid());
    EXPECT_EQ(exchange->intProperty("label", "value", value), error::UnknownProperty);
    // A failed read leaves the caller's variable as it was.
    EXPECT_EQ(value, 5);
    EXPECT_EQ(exchange->doubleProperty("lineEdit", "value", number), error::UnknownProperty);
    // The property exists but "many" is no number, so the error concerns the type and the spin box
    // keeps its 0.
    EXPECT_EQ(exchange->setTextProperty("spinBox", "value", "many"), error::WrongPropertyType);
    EXPECT_EQ(widget<QSpinBox>("spinBox").value(), 0);
    // Widgets do have a font, but it cannot be read as an integer.
    EXPECT_EQ(exchange->intProperty("label", "font", value), error::WrongPropertyType);
    EXPECT_EQ(exchange->setIntProperty("spinBox", nullptr, value), error::BadArgument);
}

TEST_F(QtWidgetExchangeTest, UnknownWidgetsAndNullArgumentsAreErrorsNotCrashes) {
    char buffer[256] = "untouched";
    int size = sizeof buffer;
    int number = 1;
    double real = 1.0;
    bool flag = true;
    // An unknown name and a null name must give the same answers throughout.
    for (const char* name : {"noSuchWidget", static_cast<const char*>(nullptr)}) {
        EXPECT_EQ(exchange->setText(name, "x"), error::UnknownWidget);
        EXPECT_EQ(exchange->getText(name, buffer, size), error::UnknownWidget);
        // getText empties the buffer even when it fails, so a caller that ignores the code reads
        // an empty text and not old content.
        EXPECT_STREQ(buffer, "");
        EXPECT_EQ(exchange->setEnabled(name, flag), error::UnknownWidget);
        EXPECT_EQ(exchange->setComboIndex(name, number), error::UnknownWidget);
        EXPECT_EQ(exchange->comboIndex(name), -1);
        EXPECT_EQ(exchange->setChecked(name, number), error::UnknownWidget);
        EXPECT_EQ(exchange->isChecked(name), 0);
        EXPECT_EQ(exchange->setTextProperty(name, "styleSheet", "x"), error::UnknownWidget);
        EXPECT_EQ(exchange->setIntProperty(name, "value", number), error::UnknownWidget);
        EXPECT_EQ(exchange->intProperty(name, "value", number), error::UnknownWidget);
        EXPECT_EQ(exchange->setDoubleProperty(name, "value", real), error::UnknownWidget);
        EXPECT_EQ(exchange->doubleProperty(name, "value", real), error::UnknownWidget);
    }
    EXPECT_EQ(exchange->setText("label", nullptr), error::BadArgument);
    EXPECT_EQ(exchange->getText("label", nullptr, size), error::BadArgument);
    int zero = 0;
    // Zero bytes leave no room even for the terminator.
    EXPECT_EQ(exchange->getText("label", buffer, zero), error::BadArgument);
    // A spin box is not among the kinds whose text can be read; its number is reached through the
    // "value" property.
    EXPECT_EQ(exchange->getText("spinBox", buffer, size), error::WrongWidgetKind);
    EXPECT_EQ(exchange->messageBox(nullptr, "x"), error::BadArgument);
}

TEST_F(QtWidgetExchangeTest, TheMessageBoxShowsTheTextUnderTheTitleAsked) {
    ModalScript script;
    // Queued beforehand, because messageBox blocks until the box is closed.
    script.then(ModalScript::accept());
    EXPECT_EQ(exchange->messageBox("Error", "Error setting altitude limit : 1"), 0);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].title, QStringLiteral("Error"));
    EXPECT_EQ(script.shown()[0].text, QStringLiteral("Error setting altitude limit : 1"));
}

TEST_F(QtWidgetExchangeTest, AnExchangeWhoseDialogIsGoneAnswersUnknownWidget) {
    auto* form = new QWidget;
    (new QLabel(form))->setObjectName(QStringLiteral("label"));
    // Built directly on a bare widget, without a loader, so that the test decides when the widgets
    // die.
    qtgui::QtWidgetExchange orphan(form);
    bool flag = false;
    // Shows that the label is found while the form lives, so the later error can only come from
    // the deletion.
    EXPECT_EQ(orphan.setEnabled("label", flag), 0);
    // Deletes the child label too. The exchange has to notice this and must not follow a pointer
    // to the dead form.
    delete form;
    EXPECT_EQ(orphan.setEnabled("label", flag), error::UnknownWidget);
}

}  // namespace
}  // namespace tolvane::testing
