// Any text typed into the UTC offset of the settings dialog, against any offset
// the mount reported when the dialog opened: what reaches the mount at OK must be
// a well-formed ":SG" command, or nothing.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "fuzz/pattern_checked_line.h"
#include "host/headless/headless_gui_loader.h"
#include "plugin/x2_mount.h"
#include "tests/support/fake_facade.h"
#include "tests/support/manual_counter.h"
#include "tolvane/x2/widget_names.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    tolvane::testing::ManualCounter counter;
    tolvane::headless::HeadlessGui gui;

    auto* line = new tolvane::fuzz::PatternCheckedLine("UTC offset read-back");
    // The mount's own offset and daylight-saving digit, as ":GUT#" reports them.
    std::string reported = input.ConsumeBytesAsString(5);
    reported.resize(5, '0');
    line->answer(":GUT#", reported + "0730555200000#");
    auto* facade = new tolvane::testing::FakeFacade;
    facade->makeLoader = gui.loaderFactory();
    tolvane::X2Mount mount(0, line, facade, nullptr, nullptr, nullptr, nullptr, nullptr, counter);
    mount.openLink();

    const int dstChoice = input.ConsumeIntegralInRange<int>(-1, 3);
    const std::string typed = input.ConsumeRemainingBytesAsString();
    tolvane::headless::ScriptedDialog settings;
    settings.okPressed = true;
    settings.whileOpen = [&](tolvane::headless::HeadlessDialog& dialog) {
        dialog.type(tolvane::dialog::widget::UtcOffset, typed);
        dialog.choose(tolvane::dialog::widget::DaylightSaving, dstChoice);
    };
    gui.script(tolvane::dialog::SettingsDialogFile, settings);
    mount.runSettingsDialog();
    mount.closeLink();
    return 0;
}
