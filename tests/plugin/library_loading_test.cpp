// Loads the built plug-in as a host does: by file, then by symbol name.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "plugin/entry_points.h"
#include "tests/support/fake_logger.h"

namespace {

TEST(PluginLibrary, ExportsBothEntryPointsAndCreatesADriver) {
    void* library = dlopen(TOLVANE_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto name = reinterpret_cast<PlugInNameFunction>(dlsym(library, "sbPlugInName2"));
    auto factory = reinterpret_cast<PlugInFactoryFunction>(dlsym(library, "sbPlugInFactory2"));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(factory, nullptr);
    EXPECT_EQ(dlsym(library, "_ZN7tolvane7X2MountD0Ev"), nullptr) << "internals must stay hidden";

    tolvane::testing::FakeTextSink sink;
    EXPECT_EQ(name(&sink), 0);
    EXPECT_EQ(sink.text, "Mount Plug In Version 1.0");

    MountDriverInterface* driver = nullptr;
    const int index = 0;
    ASSERT_EQ(factory(nullptr, index, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      &driver),
              0);
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->deviceKind(), 1);
    EXPECT_FALSE(driver->queryLinked());
    delete driver;
    dlclose(library);
}

}  // namespace
