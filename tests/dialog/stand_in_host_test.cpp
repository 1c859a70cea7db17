// The headless dialogs served by the stand-in host's facade.
#include <gtest/gtest.h>

#if defined(TOLVANE_WITH_STAND_IN_HOST)

#include "dialog/dialogs.h"
#include "host/headless/headless_gui_loader.h"
#include "host/sky_facade.h"
#include "plugin/x2_mount.h"
#include "tests/support/driver_dialog_context.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane {
namespace {

TEST(StandInHost, RunsAndReleasesBothDialogsThroughItsFacade) {
    headless::HeadlessGui gui;
    auto* facade = new host::SkyFacade;
    facade->setGuiLoaderFactory(gui.ownedLoaderFactory());
    headless::ScriptedDialog userPressesOk;
    userPressesOk.okPressed = true;
    gui.setDefault("Tolvane.ui", userPressesOk);
    gui.setDefault("TolvaneConf.ui", userPressesOk);
    {
        X2Mount mount(0, nullptr, facade, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(mount.runSettingsDialog(), result::Ok);
        bool okPressed = false;
        dialog::DialogContext driver = testing::driverDialogContext(mount, facade, nullptr);
        EXPECT_EQ(dialog::askConfirmation(driver, "Sure?", okPressed), result::Ok);
        EXPECT_TRUE(okPressed);
        EXPECT_EQ(gui.loadersMade(), 2);
        EXPECT_EQ(gui.loadersReleased(), 2);
    }
    ASSERT_EQ(gui.dialogs().size(), 2u);
    EXPECT_EQ(gui.dialogs()[0]->fileName(), "Tolvane.ui");
    EXPECT_EQ(gui.dialogs()[1]->fileName(), "TolvaneConf.ui");
}

}  // namespace
}  // namespace tolvane

#endif
