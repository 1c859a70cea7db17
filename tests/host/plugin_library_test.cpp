/*
 * Loads plug-in libraries through PluginLibrary and checks what happens when loading fails, when
 * the factory makes no driver and when it makes one. Ownership runs through these tests:
 * recordedServices builds seven fakes that write to one DestructionLog when destroyed, so the log
 * shows when they were let go. The last test sets TOLVANE_PLUGIN for a while and checks which path
 * defaultPluginPath picks.
 */
#include "host/plugin_library.h"

#include <cstdlib>
#include <string>

#include <dlfcn.h>
#include <gtest/gtest.h>

#include "tests/support/destruction_log.h"
#include "tests/support/fake_facade.h"
#include "tests/support/fake_idle_services.h"
#include "tests/support/fake_io_mutex.h"
#include "tests/support/fake_logger.h"
#include "tests/support/fake_settings_store.h"
#include "tests/support/scripted_serial_peer.h"

namespace tolvane::host {
namespace {

using tolvane::testing::DestructionLog;

// The fakes keep a pointer to the log and write to it on destruction, so the log must outlive the
// services and the driver that takes them. The tests declare it before the driver for that reason.
HostServices recordedServices(DestructionLog& log) {
    HostServices services;
    auto serial = std::make_unique<tolvane::testing::ScriptedSerialPeer>();
    serial->recordDestructionIn(&log);
    services.serial = std::move(serial);
    services.facade = std::make_unique<tolvane::testing::FakeFacade>(&log);
    services.sleep = std::make_unique<tolvane::testing::FakeSleepService>(&log);
    services.settings = std::make_unique<tolvane::testing::FakeSettingsStore>(&log);
    services.logger = std::make_unique<tolvane::testing::FakeLogger>(&log);
    services.ioMutex = std::make_unique<tolvane::testing::FakeIoMutex>(&log);
    services.ticks = std::make_unique<tolvane::testing::FakeTickService>(&log);
    return services;
}

std::size_t countOf(const DestructionLog& log, const std::string& name) {
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), name));
}

TEST(PluginLibrary, MissingLibraryOrEntryPointIsReportedClearly) {
    struct Case {
        const char* path;
        const char* expected;
    };
    // Each row gets one step further than the one before: the file does not load, it loads but
    // lacks the name function, it has the name but lacks the factory. After the colon comes the
    // loader's own reason.
    const Case cases[] = {
        {"/tmp/tolvane-missing/libTolvane.so",
         "cannot load the plug-in /tmp/tolvane-missing/libTolvane.so: "},
        {"libm.so.6", "the plug-in libm.so.6 has no entry point sbPlugInName2: "},
        {NAME_ONLY_PLUGIN_PATH, "has no entry point sbPlugInFactory2: "},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(nullptr, PluginLibrary::open(c.path, error)) << c.path;
        EXPECT_NE(std::string::npos, error.find(c.expected)) << error;
    }
    std::string error;
    PluginLibrary::open("/tmp/tolvane-missing/libTolvane.so", error);
    EXPECT_NE(std::string::npos, error.find("No such file")) << "the loader's own reason is kept";
}

TEST(PluginLibrary, FactoryThatMakesNoDriverLeavesTheServicesToTheHost) {
    std::string error;
    auto library = PluginLibrary::open(REFUSING_PLUGIN_PATH, error);
    ASSERT_NE(nullptr, library) << error;
    EXPECT_EQ("Refusing", library->pluginName());
    DestructionLog log;
    // The services go in as a temporary, so once the call has returned no driver the seven fakes
    // must be gone already.
    EXPECT_EQ(nullptr, library->createDriver(recordedServices(log), 0, error));
    EXPECT_NE(std::string::npos, error.find("made no driver (result 206)")) << error;
    EXPECT_EQ(7u, log.size()) << "each service destroyed once, by the host";
}

TEST(PluginLibrary, RealPluginMakesADriverThatOwnsTheServices) {
    std::string error;
    auto library = PluginLibrary::open(TOLVANE_LIBRARY_PATH, error);
    ASSERT_NE(nullptr, library) << error;
    EXPECT_EQ("Mount Plug In Version 1.0", library->pluginName());

    DestructionLog log;
    auto driver = library->createDriver(recordedServices(log), 0, error);
    ASSERT_NE(nullptr, driver) << error;
    EXPECT_EQ(1, driver->driver().deviceKind());
    EXPECT_FALSE(driver->driver().queryLinked());
    EXPECT_TRUE(log.empty());

    // The driver keeps the library loaded after the loader object is gone.
    library.reset();
    EXPECT_EQ(1, driver->driver().deviceKind());
    driver.reset();
    for (const char* service :
         {"serial", "facade", "sleep", "settings", "logger", "mutex", "ticks"}) {
        EXPECT_EQ(1u, countOf(log, service)) << service;
    }
    // With one entry for each of the seven names, a total of seven rules out an entry under
    // another name.
    EXPECT_EQ(7u, log.size());
}

TEST(PluginLibrary, TwoDriversFromOneLibrary) {
    std::string error;
    auto library = PluginLibrary::open(TOLVANE_LIBRARY_PATH, error);
    ASSERT_NE(nullptr, library) << error;
    DestructionLog log;
    auto first = library->createDriver(recordedServices(log), 0, error);
    auto second = library->createDriver(recordedServices(log), 1, error);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(&first->driver(), &second->driver());
    first.reset();
    // Only the first driver's services are gone here. The second driver keeps its own and outlives
    // the library object, which brings the count to 14 at the end.
    EXPECT_EQ(7u, log.size());
    library.reset();
    second.reset();
    EXPECT_EQ(14u, log.size());
}

// Sets TOLVANE_PLUGIN for one scope, or unsets it when given null, and puts the former state back
// at the end.
class ScopedPluginVariable {
public:
    explicit ScopedPluginVariable(const char* value) {
        const char* old = std::getenv("TOLVANE_PLUGIN");
        // had_ tells an unset variable from an empty one; the text is copied because setenv may
        // overwrite what getenv pointed to.
        had_ = old != nullptr;
        if (had_) old_ = old;
        if (value != nullptr) {
            ::setenv("TOLVANE_PLUGIN", value, 1);
        } else {
            ::unsetenv("TOLVANE_PLUGIN");
        }
    }
    ~ScopedPluginVariable() {
        if (had_) {
            ::setenv("TOLVANE_PLUGIN", old_.c_str(), 1);
        } else {
            ::unsetenv("TOLVANE_PLUGIN");
        }
    }

private:
    bool had_ = false;
    std::string old_;
};

TEST(DefaultPluginPath, EnvironmentFirstThenTheBuildTree) {
    {
        ScopedPluginVariable chosen("/opt/tolvane/libTolvane.so");
        EXPECT_EQ("/opt/tolvane/libTolvane.so", defaultPluginPath());
    }
    {
        // An empty variable counts as unset: the build tree's path comes back.
        ScopedPluginVariable empty("");
        EXPECT_EQ(TOLVANE_LIBRARY_PATH, defaultPluginPath());
    }
    ScopedPluginVariable unset(nullptr);
    // The tests do not run from an installed layout, so the build tree's library is found.
    EXPECT_EQ(TOLVANE_LIBRARY_PATH, defaultPluginPath());
}

}  // namespace
}  // namespace tolvane::host
