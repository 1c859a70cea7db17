// Obtaining, loading, running and releasing a dialog loader, for both dialogs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tolvane/x2/capability_ids.h"
#include "tolvane/x2/result_codes.h"
#include "tests/dialog/dialog_rig.h"

namespace tolvane {
namespace {

using testing::DialogRig;
using testing::DriverRig;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::HeadlessDialog;
using testing::ScriptedDialog;
using Stage = ScriptedDialog::Stage;

// Each fault is aimed at the dialog of one description file.
using Fault = std::function<void(DialogRig&, const char* file)>;

// Builds a fault from a change to a dialog script. The change is captured by copy because the
// returned function outlives this call. OK is pressed before the change is applied, so a failing
// dialog still claims a confirmation that the driver has to disregard.
Fault dialogFault(std::function<void(ScriptedDialog&)> change) {
    return [change](DialogRig& r, const char* file) {
        ScriptedDialog script;
        script.okPressed = true;
        change(script);
        r.gui.script(file, script);
    };
}

// One way for a loader to behave, run once against the settings dialog and once against the
// confirmation. The fault receives the description file, so one table serves both.
struct LoaderCase {
    const char* name;
    Fault fault;
    // Codes from load and run are passed on as they are, an exception becomes CommandFailed, and a
    // missing loader or exchange becomes DialogFailed.
    int expectedResult;
    // 101 asks the host for a loader and 102 gives it back. A row in which a loader was handed out
    // ends in one 102; a row without a loader has none.
    std::vector<int> expectedRequests;
    // Counts the runs that were started, so a run that fails or throws still counts as 1, while a
    // failure before it leaves 0.
    int expectedRuns;
};

// A request for a loader is repeated once: one failure gives 101, 101, 102 and still succeeds, two
// give up. From there the rows fail one stage later each time, from load through exchange to run.
const LoaderCase LoaderCases[] = {
    {"loader at the first request", [](DialogRig&, const char*) {}, result::Ok, {101, 102}, 1},
    {"loader at the retry",
     [](DialogRig& r, const char*) { r.rig.facade->failedLoaderRequests = 1; },
     result::Ok,
     {101, 101, 102},
     1},
    {"no loader twice",
     [](DialogRig& r, const char*) { r.rig.facade->makeLoader = nullptr; },
     result::DialogFailed,
     {101, 101},
     0},
    {"retry refused",
     [](DialogRig& r, const char*) {
         // The host's own code 5 does not reach the caller; two refused requests end in
         // DialogFailed, just like two requests that yield no loader.
         r.rig.facade->failedLoaderRequests = 2;
         r.rig.facade->loaderFailureCode = 5;
     },
     result::DialogFailed,
     {101, 101},
     0},
    {"load fails", dialogFault([](ScriptedDialog& s) { s.loadResult = 7; }), 7, {101, 102}, 0},
    {"no exchange",
     dialogFault([](ScriptedDialog& s) { s.withExchange = false; }),
     result::DialogFailed,
     {101, 102},
     0},
    {"run fails", dialogFault([](ScriptedDialog& s) { s.runResult = 9; }), 9, {101, 102}, 1},
    {"load throws",
     dialogFault([](ScriptedDialog& s) { s.throwAt = Stage::Load; }),
     result::CommandFailed,
     {101, 102},
     0},
    {"exchange throws",
     dialogFault([](ScriptedDialog& s) { s.throwAt = Stage::Exchange; }),
     result::CommandFailed,
     {101, 102},
     0},
    {"run throws",
     dialogFault([](ScriptedDialog& s) { s.throwAt = Stage::Run; }),
     result::CommandFailed,
     {101, 102},
     1},
};

// Whatever happens, loaders handed out and released must balance, and so must locks and unlocks.
// The user's choices may reach the driver and its stored settings just on the Ok rows.
TEST(DialogLoader, SettingsDialogIsReleasedOnEveryPathAndReadsBackOnlyAfterOk) {
    for (const LoaderCase& loaderCase : LoaderCases) {
        SCOPED_TRACE(loaderCase.name);
        DialogRig r;
        ScriptedDialog userTicksAndPressesOk;
        userTicksAndPressesOk.okPressed = true;
        userTicksAndPressesOk.whileOpen = [](HeadlessDialog& d) { d.tick("autoDateTime", true); };
        // A default for the file, set before the fault, so rows that do not script the dialog
        // themselves still get a user who ticks the box and presses OK.
        r.gui.setDefault(testing::SettingsFile, userTicksAndPressesOk);
        loaderCase.fault(r, testing::SettingsFile);

        EXPECT_EQ(r.mount().runSettingsDialog(), loaderCase.expectedResult);
        EXPECT_THAT(r.rig.facade->requests, ElementsAreArray(loaderCase.expectedRequests));
        EXPECT_EQ(r.rig.facade->loadersReleased, r.rig.facade->loadersHandedOut);
        EXPECT_EQ(r.gui.loadersOutstanding(), 0);
        EXPECT_EQ(r.gui.runs(), loaderCase.expectedRuns);
        EXPECT_EQ(r.rig.mutex->locks, r.rig.mutex->unlocks);
        EXPECT_FALSE(r.rig.mutex->held());
        const bool readBack = loaderCase.expectedResult == result::Ok;
        // Ticking the box leads to one stored integer when the dialog is read back, and to none
        // after a failure.
        EXPECT_EQ(r.rig.settings->intWrites.size(), readBack ? 1u : 0u);
        EXPECT_EQ(r.mount().autoDateTime, readBack);
    }
}

// The same faults aimed at the confirmation. The result code and the user's answer are separate
// outputs, and a failure has to set both properly.
TEST(DialogLoader, ConfirmationIsReleasedOnEveryPathAndAFailureConfirmsNothing) {
    for (const LoaderCase& loaderCase : LoaderCases) {
        SCOPED_TRACE(loaderCase.name);
        DialogRig r;
        ScriptedDialog userPressesOk;
        userPressesOk.okPressed = true;
        r.gui.setDefault(testing::ConfirmationFile, userPressesOk);
        loaderCase.fault(r, testing::ConfirmationFile);

        // Starts as true so that a failing path has to clear it; a function that left it untouched
        // would be caught.
        bool okPressed = true;
        EXPECT_EQ(r.askConfirmation("Sure?", okPressed), loaderCase.expectedResult);
        // The scripted OK of a failed run is not a confirmation.
        EXPECT_EQ(okPressed, loaderCase.expectedResult == result::Ok);
        EXPECT_FALSE(r.mount().confirmationOpen);
        EXPECT_THAT(r.rig.facade->requests, ElementsAreArray(loaderCase.expectedRequests));
        EXPECT_EQ(r.rig.facade->loadersReleased, r.rig.facade->loadersHandedOut);
        EXPECT_EQ(r.gui.loadersOutstanding(), 0);
        EXPECT_EQ(r.gui.runs(), loaderCase.expectedRuns);
    }
}

// Without a facade there is nobody to ask for a loader. Both dialogs fail before the mutex is
// taken, and the answer is cleared as on the other failures.
TEST(DialogLoader, NoFacadeNoDialog) {
    DialogRig r(DriverRig::without(&DriverRig::Options::withFacade));
    EXPECT_EQ(r.mount().runSettingsDialog(), result::DialogFailed);
    bool okPressed = true;
    EXPECT_EQ(r.askConfirmation("Sure?", okPressed), result::DialogFailed);
    EXPECT_FALSE(okPressed);
    EXPECT_EQ(r.gui.loadersMade(), 0);
    EXPECT_EQ(r.rig.mutex->locks, 0);
}

// Each dialog has to be loaded with the driver's own identity and event sink, otherwise its events
// would not come back to this driver.
TEST(DialogLoader, LoadsEachFileWithTheDriversKindAndIndex) {
    DialogRig r;
    void* ownEventSink = nullptr;
    r.mount().lookupCapability(capability::GuiEvent, &ownEventSink);
    ASSERT_NE(ownEventSink, nullptr);
    std::vector<void*> eventSinks;
    auto makeHeadless = r.gui.loaderFactory();
    // Wraps the normal factory to record the sink the driver passes. The pointers are compared as
    // addresses with the one from lookupCapability, so both have to refer to the same interface of
    // the driver.
    r.rig.facade->makeLoader = [&](X2GUIEventInterface* sink) {
        eventSinks.push_back(sink);
        return makeHeadless(sink);
    };
    r.answerConfirmation(true);
    bool okPressed = false;
    ASSERT_EQ(r.askConfirmation("Sure?", okPressed), result::Ok);
    EXPECT_TRUE(okPressed);
    ASSERT_EQ(r.runSettings(false), result::Ok);

    ASSERT_EQ(r.gui.dialogs().size(), 2u);
    const HeadlessDialog& confirmation = *r.gui.dialogs()[0];
    const HeadlessDialog& settings = *r.gui.dialogs()[1];
    EXPECT_EQ(confirmation.fileName(), "TolvaneConf.ui");
    EXPECT_EQ(settings.fileName(), "Tolvane.ui");
    for (const HeadlessDialog* dialog : {&confirmation, &settings}) {
        EXPECT_EQ(dialog->deviceKind(), r.mount().deviceKind());
        EXPECT_EQ(dialog->instanceIndex(), 7);
        EXPECT_TRUE(dialog->released());
    }
    // The question is the one thing written to the confirmation. The requests below show its
    // loader given back before the settings dialog asks for its own.
    EXPECT_THAT(confirmation.exchange().sequence(), ElementsAre("setText messageText Sure?"));
    EXPECT_THAT(r.rig.facade->requests, ElementsAre(101, 102, 101, 102));
    EXPECT_THAT(eventSinks, ElementsAre(ownEventSink, ownEventSink));
}

// Watches the release of each loader the driver is handed.
struct WatchedLoader final : GuiLoaderInterface {
    // Owned by the wrapper and deleted with it. Both fields have to be set before the loader is
    // handed out, since the destructor uses them without a check.
    GuiLoaderInterface* inner;
    std::function<void()> onRelease;
    ~WatchedLoader() override {
        // Called before the inner loader goes, so the hook sees the driver's state at the moment
        // the release begins.
        onRelease();
        delete inner;
    }
    int load(const char* f, int& k, int& i) override { return inner->load(f, k, i); }
    GuiExchangeInterface* exchange() override { return inner->exchange(); }
    int run(bool& ok) override { return inner->run(ok); }
};

// Both hooks append to one list, so it records order as well as state. The expected sequence has
// the run under the mutex and the release after unlocking.
TEST(DialogLoader, MutexIsHeldThroughTheRunAndReleasedBeforeTheLoader) {
    DialogRig r;
    std::vector<std::string> order;
    auto makeHeadless = r.gui.loaderFactory();
    r.rig.facade->makeLoader = [&](X2GUIEventInterface* sink) -> GuiLoaderInterface* {
        auto* loader = new WatchedLoader;
        loader->inner = makeHeadless(sink);
        loader->onRelease = [&] {
            order.push_back(r.rig.mutex->held() ? "loader released, mutex held"
                                                : "loader released, mutex free");
        };
        return loader;
    };
    ASSERT_EQ(r.runSettings(true,
                            [&](HeadlessDialog&) {
                                order.push_back(r.rig.mutex->held() ? "run, mutex held"
                                                                    : "run, mutex free");
                            }),
              result::Ok);
    EXPECT_THAT(order, ElementsAre("run, mutex held", "loader released, mutex free"));
    EXPECT_EQ(r.rig.mutex->locks, 1);
    EXPECT_EQ(r.rig.mutex->unlocks, 1);
}

// Covers a normal close, a failure code and an exception, because each leaves the run by a
// different path and the flag has to be down before the loader goes on all three.
TEST(DialogLoader, ConfirmationFlagIsClearedBeforeItsLoaderIsReleased) {
    const struct {
        const char* name;
        int runResult;
        Stage throwAt;
    } cases[] = {{"run closes", 0, Stage::Never},
                 {"run fails", 6, Stage::Never},
                 {"run throws", 0, Stage::Run}};
    for (const auto& runCase : cases) {
        SCOPED_TRACE(runCase.name);
        DialogRig r;
        ScriptedDialog confirmation;
        confirmation.okPressed = true;
        confirmation.runResult = runCase.runResult;
        confirmation.throwAt = runCase.throwAt;
        r.gui.script(testing::ConfirmationFile, confirmation);
        std::vector<bool> openAtRelease;
        auto makeHeadless = r.gui.loaderFactory();
        r.rig.facade->makeLoader = [&](X2GUIEventInterface* sink) -> GuiLoaderInterface* {
            auto* loader = new WatchedLoader;
            loader->inner = makeHeadless(sink);
            // Reads the flag from inside the release; checking after askConfirmation returns could
            // not tell which of the two came first.
            loader->onRelease = [&] { openAtRelease.push_back(r.mount().confirmationOpen); };
            return loader;
        };
        bool okPressed = false;
        r.askConfirmation("Sure?", okPressed);
        // One entry, so the loader was released once, and false, so the flag was already down.
        EXPECT_THAT(openAtRelease, ElementsAre(false));
    }
}

}  // namespace
}  // namespace tolvane
