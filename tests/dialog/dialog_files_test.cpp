// The description files hold every widget the driver addresses, of its kind,
// inside the host's X2Form container.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "dialog/dialog_event_table.h"
#include "tolvane/x2/widget_names.h"
#include "tests/dialog/dialog_rig.h"

namespace tolvane {
namespace {

using dialog::DialogWidget;

// Checks the dialogs' description files, read as plain text, against the widget tables the driver
// works from, so that a widget renamed or retyped on one side fails here. DescriptionFile indexes
// the widgets by object name, and expectWidgets compares that index with a table; properties the
// index does not hold are matched by regular expression. The last two tests leave the files: one
// matches the event table to the push buttons, the other checks the names addressed in a headless
// run. A file that cannot be opened reads as an empty string.
std::string readFile(const std::string& name) {
    std::ifstream file(std::string(TOLVANE_UI_DIR) + "/" + name);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

struct DescriptionFile {
    explicit DescriptionFile(const char* name) : text(readFile(name)) {
        // The iterator keeps a pointer to the regex, so it must be a named object that outlives
        // the loop. The class attribute has to come first, one space before the name.
        const std::regex widget(R"x(<widget class="([^"]+)" name="([^"]+)")x");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), widget);
             it != std::sregex_iterator(); ++it) {
            const std::string objectName = (*it)[2];
            // A repeated name overwrites its class and position below, so this count is the only
            // trace of a duplicate.
            ++occurrences[objectName];
            classOf[objectName] = (*it)[1];
            positionOf[objectName] = static_cast<std::size_t>(it->position());
        }
    }
    std::string text;
    std::map<std::string, std::string> classOf;
    std::map<std::string, int> occurrences;
    std::map<std::string, std::size_t> positionOf;
};

// Taking the array by reference deduces N, so the loop covers the whole table. A fatal assertion
// here leaves this helper only; the calling test goes on.
template <std::size_t N>
void expectWidgets(const DescriptionFile& file, const DialogWidget (&widgets)[N]) {
    ASSERT_FALSE(file.text.empty());
    EXPECT_NE(file.text.find(R"(<ui version="4.0">)"), std::string::npos);
    EXPECT_TRUE(std::regex_search(
        file.text,
        std::regex(R"(<ui version="4.0">\s*<class>\w+</class>\s*<widget class="QDialog")")));
    EXPECT_TRUE(std::regex_search(
        file.text, std::regex(R"(<customwidget>\s*<class>X2Form</class>\s*)"
                              R"(<extends>QFrame</extends>\s*<header>x2form.h</header>)")));
    // Guards the at("X2Form") calls below, which would throw on a file without the container.
    ASSERT_EQ(file.classOf.count("X2Form"), 1u);
    EXPECT_EQ(file.classOf.at("X2Form"), "X2Form");
    // One X2Form, the dialog's only child: everything after it sits inside it.
    for (const auto& entry : file.classOf) {
        if (entry.second == "X2Form") {
            EXPECT_EQ(entry.first, "X2Form");
        }
    }
    for (const DialogWidget& widget : widgets) {
        SCOPED_TRACE(widget.name);
        // A map's count is 0 or 1, so this only guards the at() calls; the next line rejects
        // duplicates.
        ASSERT_EQ(file.occurrences.count(widget.name), 1u);
        EXPECT_EQ(file.occurrences.at(widget.name), 1);
        EXPECT_EQ(file.classOf.at(widget.name), dialog::qtClassOf(widget.kind));
        // Text order stands in for nesting, which holds because the container is the dialog's only
        // child.
        EXPECT_GT(file.positionOf.at(widget.name), file.positionOf.at("X2Form"));
    }
}

TEST(DialogFiles, SettingsFileHoldsEveryWidgetOfItsKind) {
    const DescriptionFile file(dialog::SettingsDialogFile);
    expectWidgets(file, dialog::SettingsDialogWidgets);

    std::smatch combo;
    // [\s\S] is used because a dot does not match line breaks. The lazy match ends at the first
    // closing widget tag, and the match refers into file.text, which must stay alive.
    ASSERT_TRUE(std::regex_search(file.text, combo,
                                  std::regex(R"(name="comboBox_dst">([\s\S]*?)</widget>)")));
    const std::string entries = combo[1];
    std::size_t count = 0;
    // Searching on from at + 1 avoids finding the same item again; three items give three rounds,
    // then npos.
    for (std::size_t at = entries.find("<item>"); at != std::string::npos;
         at = entries.find("<item>", at + 1))
        ++count;
    EXPECT_EQ(count, 3u);

    // Accepts 24.0 as well as 24.000000, however many zeros are written.
    EXPECT_TRUE(std::regex_search(
        file.text,
        std::regex(
            R"(name="parkAz">[\s\S]*?<property name="maximum">\s*<double>24\.0+</double>)")));
    // The meridian choices share one exclusive group.
    for (const char* choice : dialog::MeridianChoices) {
        SCOPED_TRACE(choice);
        EXPECT_TRUE(std::regex_search(
            file.text,
            std::regex(std::string("name=\"") + choice +
                       R"(">[\s\S]*?<attribute name="buttonGroup">\s*<string notr="true">)" +
                       dialog::MeridianButtonGroup + "</string>")));
    }
    EXPECT_TRUE(std::regex_search(
        file.text, std::regex(std::string(R"(<buttongroup name=")") + dialog::MeridianButtonGroup +
                              R"(">\s*<property name="exclusive">\s*<bool>true</bool>)")));
    // The indicators are shown, never edited.
    for (const char* box : dialog::IndicatorBoxes) {
        // Only white space may stand between the opening tag and the property, so enabled must
        // stay the first property of these widgets.
        EXPECT_TRUE(std::regex_search(
            file.text, std::regex(std::string("name=\"") + box +
                                  R"(">\s*<property name="enabled">\s*<bool>false</bool>)")))
            << box;
    }
}

TEST(DialogFiles, ConfirmationFileHoldsTheQuestionAndItsButtons) {
    expectWidgets(DescriptionFile(dialog::ConfirmationDialogFile),
                  dialog::ConfirmationDialogWidgets);
}

TEST(DialogFiles, EveryButtonEventNamesAPushButtonOfTheSettingsFile) {
    std::set<std::string> pushButtons;
    for (const DialogWidget& widget : dialog::SettingsDialogWidgets)
        if (widget.kind == dialog::WidgetKind::PushButton) pushButtons.insert(widget.name);
    for (const dialog::DialogEvent& event : dialog::DialogEvents) {
        const std::string name = event.name;
        // The one event that belongs to no button; any other name must fit the pattern below.
        if (name == "on_timer") continue;
        // The match holds iterators into name, so name is a local that outlives it. A fit has two
        // entries, the whole name and the captured button; a misfit has none.
        const std::smatch button = [&] {
            std::smatch match;
            std::regex_match(name, match, std::regex("on_(\\w+)_clicked"));
            return match;
        }();
        ASSERT_EQ(button.size(), 2u) << name;
        EXPECT_EQ(pushButtons.count(button[1]), 1u) << name;
    }
}

TEST(DialogFiles, DriverAddressesOnlyWidgetsOfTheTables) {
    testing::DialogRig r;
    r.link();
    // Answers OK to the confirmations that the raised events open, so the code behind a confirmed
    // question addresses its widgets too.
    r.gui.setDefault(testing::ConfirmationFile, [] {
        testing::ScriptedDialog ok;
        ok.okPressed = true;
        return ok;
    }());
    ASSERT_EQ(r.runSettings(true,
                            [](testing::HeadlessDialog& d) {
                                d.tick("meridianStop", true);
                                d.type("lineEdit_utc", "+05:30");
                                // The tick and the text are already in place when the handlers
                                // run.
                                for (const auto& event : dialog::DialogEvents) d.raise(event.name);
                            }),
              0);
    std::set<std::string> known;
    for (const DialogWidget& widget : dialog::SettingsDialogWidgets) known.insert(widget.name);
    for (const auto& name : r.settingsDialog().exchange().widgetsAddressed())
        EXPECT_EQ(known.count(name), 1u) << name;
    std::set<std::string> confirmationKnown;
    for (const DialogWidget& widget : dialog::ConfirmationDialogWidgets)
        confirmationKnown.insert(widget.name);
    for (const auto* confirmation : r.gui.dialogsOf(testing::ConfirmationFile))
        for (const auto& name : confirmation->exchange().widgetsAddressed())
            EXPECT_EQ(confirmationKnown.count(name), 1u) << name;
}

}  // namespace
}  // namespace tolvane
