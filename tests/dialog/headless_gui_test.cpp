// The headless dialog host itself: scripts, widgets, the record.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/headless/headless_gui_loader.h"

namespace tolvane::headless {
namespace {

using ::testing::ElementsAre;

// Exercises the headless dialog host on its own: a script queued under a file name decides what
// happens while a loaded dialog runs and whether it ends with OK. loadAndRun takes one loader
// through making, loading, running and release, after which the tests read the gui's counters and
// dialog records. Events raised in an open dialog go to the sink given to makeLoader, which here
// keeps names and exchange pointers in two parallel vectors. The last test drives an exchange
// directly, with no gui or loader.
struct RecordingSink final : X2GUIEventInterface {
    void handleGuiEvent(GuiExchangeInterface* exchange, const char* eventName) override {
        events.push_back(eventName);
        exchanges.push_back(exchange);
    }
    std::vector<std::string> events;
    std::vector<GuiExchangeInterface*> exchanges;
};

// Loads fileName through a fresh loader and runs it; the loader is released at the end.
bool loadAndRun(HeadlessGui& gui, X2GUIEventInterface* sink, const char* fileName) {
    std::unique_ptr<GuiLoaderInterface> loader(gui.makeLoader(sink));
    int kind = 1;
    int index = 0;
    EXPECT_EQ(loader->load(fileName, kind, index), 0);
    // Starts as true, the opposite of a cancelled run, so a false result can only come from run()
    // writing it.
    bool okPressed = true;
    EXPECT_EQ(loader->run(okPressed), 0);
    return okPressed;
}

TEST(HeadlessGui, ScriptsQueuePerFileAndUnscriptedDialogsAreCancelled) {
    HeadlessGui gui;
    ScriptedDialog ok;
    ok.okPressed = true;
    gui.script("A.ui", ok);
    // A default-made script ends in Cancel, so the queue for A.ui holds OK and then Cancel.
    gui.script("A.ui", ScriptedDialog{});
    gui.script("B.ui", ok);
    EXPECT_TRUE(loadAndRun(gui, nullptr, "A.ui"));
    EXPECT_TRUE(loadAndRun(gui, nullptr, "B.ui"));
    EXPECT_FALSE(loadAndRun(gui, nullptr, "A.ui"));
    // The queue for A.ui is used up by now, so this Cancel is the answer for an unscripted dialog,
    // not a scripted one.
    EXPECT_FALSE(loadAndRun(gui, nullptr, "A.ui"));
    gui.setDefault("A.ui", ok);
    EXPECT_TRUE(loadAndRun(gui, nullptr, "A.ui"));
    EXPECT_EQ(gui.loadersMade(), 5);
    EXPECT_EQ(gui.loadersReleased(), 5);
    EXPECT_EQ(gui.runs(), 5);
    EXPECT_EQ(gui.dialogsOf("A.ui").size(), 4u);
}

TEST(HeadlessGui, UserActionsWhileOpenReachTheSinkWithTheDialogsExchange) {
    HeadlessGui gui;
    RecordingSink sink;
    ScriptedDialog script;
    script.whileOpen = [&](HeadlessDialog& dialog) {
        EXPECT_THAT(gui.openDialogs(), ElementsAre(&dialog));
        bool disabled = false;
        dialog.exchange().setEnabled("pushButton_3", disabled);
        // A press on a disabled button returns false and raises no event, which is why
        // pushButton_3 is missing from sink.events below.
        EXPECT_FALSE(dialog.press("pushButton_3"));
        EXPECT_TRUE(dialog.press("pushButton_2"));
        dialog.raise("on_timer");
    };
    gui.script("A.ui", script);
    loadAndRun(gui, &sink, "A.ui");
    EXPECT_THAT(sink.events, ElementsAre("on_pushButton_2_clicked", "on_timer"));
    EXPECT_EQ(sink.exchanges.front(), &gui.last("A.ui")->exchange());
    EXPECT_TRUE(gui.openDialogs().empty());
    EXPECT_TRUE(gui.last("A.ui")->released());
}

TEST(HeadlessGui, ExchangeKeepsStateAndRecordsEveryCall) {
    HeadlessExchange exchange;
    exchange.setText("lineEdit_utc", "+480");
    // Three bytes hold two characters and the terminator, so "+480" reads back as "+4", while the
    // call record keeps the full text.
    char shortBuffer[3] = {'x', 'x', 'x'};
    int size = sizeof shortBuffer;
    EXPECT_EQ(exchange.getText("lineEdit_utc", shortBuffer, size), 0);
    EXPECT_STREQ(shortBuffer, "+4");
    int index = 2;
    exchange.setComboIndex("comboBox_dst", index);
    EXPECT_EQ(exchange.comboIndex("comboBox_dst"), 2);
    double hours = 12.5;
    exchange.setDoubleProperty("parkAz", "value", hours);
    double read = 0.0;
    exchange.doubleProperty("parkAz", "value", read);
    EXPECT_EQ(read, 12.5);
    int checked = 2;
    exchange.setChecked("autoDateTime", checked);
    EXPECT_EQ(exchange.isChecked("autoDateTime"), 1);
    exchange.setTextProperty("calculator_concl", "styleSheet", "color:  #ff0040;");
    exchange.messageBox("Error", "Error setting altitude limit : 3");
    EXPECT_THAT(
        exchange.sequence(),
        ElementsAre("setText lineEdit_utc +480", "getText lineEdit_utc +480",
                    "setComboIndex comboBox_dst 2", "comboIndex comboBox_dst 2",
                    "setDoubleProperty parkAz value 12.5", "doubleProperty parkAz value 12.5",
                    "setChecked autoDateTime 2", "isChecked autoDateTime 1",
                    "setTextProperty calculator_concl styleSheet color:  #ff0040;",
                    "messageBox Error: Error setting altitude limit : 3"));
    // A widget is listed once, at its first use, though several were addressed twice; the message
    // box adds no entry.
    EXPECT_THAT(exchange.widgetsAddressed(), ElementsAre("lineEdit_utc", "comboBox_dst", "parkAz",
                                                         "autoDateTime", "calculator_concl"));
}

}  // namespace
}  // namespace tolvane::headless
