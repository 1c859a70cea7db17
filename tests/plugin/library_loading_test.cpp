// Loads the built plug-in as a host does: by file, then by symbol name.
#include <gtest/gtest.h>

#include "tolvane/x2/entry_points.h"
#include "tests/plugin/shared_library.h"
#include "tests/support/fake_logger.h"

namespace {

using tolvane::testing::SharedLibrary;

TEST(PluginLibrary, ExportsBothEntryPointsAndCreatesADriver) {
    const SharedLibrary library(TOLVANE_LIBRARY_PATH);
    ASSERT_TRUE(library.isLoaded()) << library.error();
    // Both lookups use plain unmangled names, so they succeed only while the entry points keep C
    // linkage and stay exported.
    auto name = library.function<PlugInNameFunction>("sbPlugInName2");
    auto factory = library.function<PlugInFactoryFunction>("sbPlugInFactory2");
    ASSERT_NE(name, nullptr);
    ASSERT_NE(factory, nullptr);
    // This is the mangled name of X2Mount's deleting destructor; finding it would mean C++
    // internals are exported too.
    EXPECT_EQ(library.function<void (*)()>("_ZN7tolvane7X2MountD0Ev"), nullptr)
        << "internals must stay hidden";

    tolvane::testing::FakeTextSink sink;
    EXPECT_EQ(name(&sink), 0);
    EXPECT_EQ(sink.text, "Mount Plug In Version 1.0");

    MountDriverInterface* driver = nullptr;
    const int index = 0;
    // No host service is passed, so construction, deviceKind and queryLinked have to work with
    // null pointers.
    ASSERT_EQ(factory(nullptr, index, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                      &driver),
              0);
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->deviceKind(), 1);
    EXPECT_FALSE(driver->queryLinked());
    // The caller owns the driver and deletes it while library is still in scope.
    delete driver;
}

}  // namespace
