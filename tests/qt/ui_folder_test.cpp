/*
 * Checks that the folder of dialog files is found both from a library's path and from an address
 * inside the loaded plug-in.
 */
#include "host/qt/ui_folder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace tolvane::testing {
namespace {

TEST(UiFolder, IsTheUiFolderBesideTheLibrary) {
    EXPECT_EQ(qtgui::uiFolderBeside("/usr/lib/tolvane/libTolvane.so"), "/usr/lib/tolvane/ui");
    EXPECT_EQ(qtgui::uiFolderBeside("build/libTolvane.so"), "build/ui");
    // A bare file name yields a relative folder without a leading slash.
    EXPECT_EQ(qtgui::uiFolderBeside("libTolvane.so"), "ui");
}

TEST(UiFolder, FoundFromAnEntryPointOfTheLoadedPlugIn) {
    void* library = dlopen(TOLVANE_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    void* factory = dlsym(library, "sbPlugInFactory2");
    ASSERT_NE(factory, nullptr);
    // The lookup has to happen before dlclose(), while the address still belongs to a loaded
    // library.
    EXPECT_EQ(qtgui::uiFolderOfLibraryAt(factory), qtgui::uiFolderBeside(TOLVANE_LIBRARY_PATH));
    dlclose(library);
    EXPECT_EQ(qtgui::uiFolderOfLibraryAt(nullptr), "");
}

}  // namespace
}  // namespace tolvane::testing
