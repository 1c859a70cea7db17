/*
 * Exercises the loader that builds a dialog from a form file, runs it modally and passes button
 * clicks and timer ticks to an event sink. A typical test loads a form, queues answers in the
 * script and calls run(), which blocks until an answer or a sink reaction closes the dialog. The
 * sink records the events and can also act on the dialog from inside the run. Loading has to come
 * before running, and both have to happen on the application's thread.
 */
#include "host/qt/qt_gui_loader.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <stdexcept>
#include <thread>

#include "host/qt/qt_gui_errors.h"
#include "modal_script.h"
#include "recording_event_sink.h"

namespace tolvane::testing {
namespace {

using qtgui::QtGuiLoader;
namespace error = qtgui::error;

// Short enough that a test waiting for three ticks needs only about 15 ms.
constexpr std::chrono::milliseconds QuickTimer{5};

class QtGuiLoaderTest : public ::testing::Test {
protected:
    int load(const char* fileName) { return loader.load(fileName, deviceKind, instanceIndex); }

    int deviceKind = 12;
    int instanceIndex = 0;
    // The loader keeps using the sink's address, so the sink is declared first and destroyed
    // later.
    RecordingEventSink sink;
    QtGuiLoader loader{TOLVANE_QT_TEST_FORMS, &sink, QuickTimer};
    ModalScript script;
};

TEST_F(QtGuiLoaderTest, RefusesFilesItCannotBuildADialogFrom) {
    // A name containing a slash, a backslash or ".." is rejected as a bad name, whatever it would
    // lead to. Only a plain file name gets as far as the later errors: absent, unreadable as a
    // form, or a form whose top widget is no dialog.
    const struct {
        const char* fileName;
        int expected;
    } cases[] = {
        {nullptr, error::BadFileName},
        {"", error::BadFileName},
        {"..", error::BadFileName},
        {"../forms/probe.ui", error::BadFileName},
        {"forms/probe.ui", error::BadFileName},
        {"..\\probe.ui", error::BadFileName},
        {"missing.ui", error::FileNotFound},
        {"truncated.ui", error::FormNotLoaded},
        {"plain_widget.ui", error::NotADialog},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(load(c.fileName), c.expected) << (c.fileName ? c.fileName : "null");
        // A failed load leaves neither an exchange nor a dialog behind, so callers can test either
        // pointer for null.
        EXPECT_EQ(loader.exchange(), nullptr);
        EXPECT_EQ(loader.dialog(), nullptr);
    }
}

TEST_F(QtGuiLoaderTest, BuildsTheHostContainerAsAFrameHoldingTheWidgets) {
    ASSERT_EQ(load("probe.ui"), 0);
    ASSERT_NE(loader.exchange(), nullptr);
    auto* form = loader.dialog()->findChild<QFrame*>(QStringLiteral("X2Form"));
    ASSERT_NE(form, nullptr);
    EXPECT_STREQ(form->metaObject()->className(), "QFrame");
    EXPECT_NE(form->findChild<QLineEdit*>(QStringLiteral("lineEdit")), nullptr);
}

TEST_F(QtGuiLoaderTest, RunBeforeLoadFails) {
    // Starts true, so the check below shows that run() clears it even when it fails.
    bool okPressed = true;
    EXPECT_EQ(loader.run(okPressed), error::NoDialogLoaded);
    EXPECT_FALSE(okPressed);
}

TEST_F(QtGuiLoaderTest, ReportsWhetherOkOrCancelClosedTheDialog) {
    // probe.ui wires OK to accept itself, question.ui wires nothing.
    for (const char* fileName : {"probe.ui", "question.ui"}) {
        SCOPED_TRACE(fileName);
        ASSERT_EQ(load(fileName), 0);
        // Three answers for three runs of one loaded dialog: OK, Cancel, and closing the window,
        // which counts as a cancel. The queue must be empty again before the next file adds its
        // own three.
        script.then([](QDialog& d) { ModalScript::click(d, "pushButtonOK"); })
            .then([](QDialog& d) { ModalScript::click(d, "pushButtonCancel"); })
            .then([](QDialog& d) { d.close(); });
        const bool expected[] = {true, false, false};
        for (bool ok : expected) {
            bool okPressed = !ok;
            EXPECT_EQ(loader.run(okPressed), 0);
            EXPECT_EQ(okPressed, ok);
        }
        EXPECT_TRUE(script.allAnswered());
    }
    EXPECT_TRUE(sink.clicks().empty()) << "OK and Cancel raise no events";
}

TEST_F(QtGuiLoaderTest, OtherButtonsRaiseClickEventsWithTheDialogsExchangeWhileItRuns) {
    ASSERT_EQ(load("probe.ui"), 0);
    // Reacts only to the go button, writing through the exchange while the dialog is still
    // running. The text read after the run proves that the write arrived.
    sink.reaction = [](GuiExchangeInterface& exchange, const std::string& name) {
        if (name == "on_pushButton_go_clicked") exchange.setText("lineEdit", "went");
    };
    script.then([](QDialog& d) {
        ModalScript::click(d, "pushButton_go");
        ModalScript::click(d, "pushButton_stop");
        ModalScript::click(d, "pushButton_go");
        // Closes the dialog directly, so no further button takes part in the expected list of
        // clicks.
        d.accept();
    });
    bool okPressed = false;
    ASSERT_EQ(loader.run(okPressed), 0);

    for (const auto& event : sink.events) EXPECT_EQ(event.exchange, loader.exchange());
    EXPECT_EQ(sink.clicks(),
              (std::vector<std::string>{"on_pushButton_go_clicked", "on_pushButton_stop_clicked",
                                        "on_pushButton_go_clicked"}));
    // The exchange stays readable after the run.
    char text[256];
    int size = sizeof text;
    ASSERT_EQ(loader.exchange()->getText("lineEdit", text, size), 0);
    EXPECT_STREQ(text, "went");

    // Once the dialog has closed, its buttons and timer are silent.
    const auto before = sink.events.size();
    // click() emits its signal at once, while timer events need the event loop, hence the
    // processEvents() call before the count is compared.
    loader.dialog()->findChild<QPushButton*>(QStringLiteral("pushButton_go"))->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(sink.events.size(), before);
}

TEST_F(QtGuiLoaderTest, TheTimerRaisesOnTimerWhileTheDialogRuns) {
    ASSERT_EQ(load("probe.ui"), 0);
    int ticks = 0;
    sink.reaction = [&](GuiExchangeInterface&, const std::string& name) {
        // The counter moves only on timer events, and the third one accepts the dialog. run()
        // therefore reports OK without any button, and exactly three names are expected because
        // the ticks must stop with the dialog.
        if (name == "on_timer" && ++ticks == 3) loader.dialog()->accept();
    };
    script.then([](QDialog&) {});  // left open until the third tick
    bool okPressed = false;
    ASSERT_EQ(loader.run(okPressed), 0);
    EXPECT_TRUE(okPressed);
    EXPECT_EQ(sink.names(), (std::vector<std::string>{"on_timer", "on_timer", "on_timer"}));
}

TEST_F(QtGuiLoaderTest, AnEventHandlerThatThrowsDoesNotEndTheRun) {
    ASSERT_EQ(load("probe.ui"), 0);
    // Throws for whatever event arrives. The click on go triggers it, and the OK click after it
    // must still end the run normally.
    sink.reaction = [](GuiExchangeInterface&, const std::string&) {
        throw std::runtime_error("handler failed");
    };
    script.then([](QDialog& d) {
        ModalScript::click(d, "pushButton_go");
        ModalScript::click(d, "pushButtonOK");
    });
    bool okPressed = false;
    EXPECT_EQ(loader.run(okPressed), 0);
    EXPECT_TRUE(okPressed);
}

TEST_F(QtGuiLoaderTest, ALaterLoadReplacesTheDialog) {
    ASSERT_EQ(load("probe.ui"), 0);
    ASSERT_EQ(load("question.ui"), 0);
    EXPECT_EQ(loader.dialog()->objectName(), QStringLiteral("questionDialog"));
    char text[256];
    int size = sizeof text;
    // This name exists in the first form and not in the second, so the lookup must fail once the
    // dialog is replaced; the next line finds a widget of the new form.
    EXPECT_EQ(loader.exchange()->getText("lineEdit", text, size), error::UnknownWidget);
    EXPECT_EQ(loader.exchange()->getText("messageText", text, size), 0);
}

TEST_F(QtGuiLoaderTest, BuildsNoWidgetsOffTheApplicationsThread) {
    int loaded = 0;
    bool okPressed = true;
    int ran = 0;
    std::thread other([&] {
        loaded = load("probe.ui");
        ran = loader.run(okPressed);
    });
    // Joining first makes the results written by the other thread visible here, so they can be
    // checked without a lock.
    other.join();
    EXPECT_EQ(loaded, error::NoApplication);
    EXPECT_EQ(ran, error::NoApplication);
    EXPECT_FALSE(okPressed);
    EXPECT_EQ(loader.dialog(), nullptr);
}

}  // namespace
}  // namespace tolvane::testing
