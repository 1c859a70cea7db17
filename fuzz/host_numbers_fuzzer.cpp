// Numbers of every kind (NaN, infinities, extremes) into every host operation that
// takes one, and into the facade and the dialog widgets the driver reads them from.
// The line stops the run on any command that does not match its exact pattern.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

#include "fuzz/fuzzed_numbers.h"
#include "fuzz/pattern_checked_line.h"
#include "host/headless/headless_exchange.h"
#include "host/headless/headless_gui_loader.h"
#include "dialog/dialogs.h"
#include "plugin/x2_mount.h"
#include "tests/support/driver_dialog_context.h"
#include "tests/support/fake_facade.h"
#include "tests/support/fake_settings_store.h"
#include "tests/support/manual_counter.h"
#include "tolvane/x2/settings_keys.h"
#include "tolvane/x2/widget_names.h"

namespace {

using tolvane::dialog::ValueProperty;
using tolvane::fuzz::fuzzedDouble;
using tolvane::fuzz::fuzzedInt;
namespace widget = tolvane::dialog::widget;

// Each value is drawn in its own statement, so the order of consumption is fixed and a saved input
// replays the same way.
void fuzzFacade(FuzzedDataProvider& input, tolvane::testing::FakeFacade& facade) {
    facade.siteLatitude = fuzzedDouble(input);
    facade.siteLongitude = fuzzedDouble(input);
    facade.zoneHours = fuzzedDouble(input);
    facade.julian = fuzzedDouble(input);
    facade.daylightSavingIndicator = fuzzedInt(input);
}

// The confirmed dialog actions that read numbers from the facade or the widgets.
void pressNumberButtons(FuzzedDataProvider& input, tolvane::dialog::DialogContext& driver,
                        tolvane::testing::FakeFacade& facade) {
    // The two meridian boxes are drawn independently, so both or neither may be checked: both
    // sends stop, neither sends nothing.
    tolvane::headless::HeadlessExchange exchange;
    exchange.widget(widget::ParkAzimuth).doubleProperties[ValueProperty] = fuzzedDouble(input);
    exchange.widget(widget::ParkAltitude).doubleProperties[ValueProperty] = fuzzedDouble(input);
    exchange.widget(widget::AltitudeLimit).intProperties[ValueProperty] = fuzzedInt(input);
    exchange.widget(widget::MeridianDegrees).intProperties[ValueProperty] = fuzzedInt(input);
    exchange.widget(widget::MeridianStop).checked = input.ConsumeBool();
    exchange.widget(widget::MeridianFlip).checked = input.ConsumeBool();
    // These three read the widgets, while the two after them read the facade. Returned codes are
    // ignored, since a refused number is a fair outcome here.
    for (const char* button :
         {"on_pushButton_2_clicked", "on_pushButton_8_clicked", "on_pushButton_9_clicked"})
        tolvane::dialog::dispatchDialogEvent(driver, &exchange, button);
    // Drawn again so the buttons push other values than the link did.
    fuzzFacade(input, facade);
    for (const char* button : {"on_pushButton_7_clicked", "on_pushButton_6_clicked"})
        tolvane::dialog::dispatchDialogEvent(driver, &exchange, button);
}

}  // namespace

// One input drives a whole session: link, slew, sync, tracking rates, open-loop move, dialog
// buttons, unlink. Values are consumed in that order, so moving a step changes what existing
// inputs mean.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    tolvane::testing::ManualCounter counter;
    tolvane::headless::HeadlessGui gui;
    // Answers each confirmation with OK; otherwise the buttons' questions would stop their actions
    // before any number was read.
    tolvane::headless::ScriptedDialog confirmed;
    confirmed.okPressed = true;
    gui.setDefault(tolvane::dialog::ConfirmationDialogFile, confirmed);

    // The line, facade and settings are handed to the mount and not deleted here; the last two are
    // used again below while the mount is alive. The counter and gui are declared earlier, so they
    // outlive it.
    auto* line = new tolvane::fuzz::PatternCheckedLine("host numbers");
    auto* facade = new tolvane::testing::FakeFacade;
    facade->makeLoader = gui.loaderFactory();
    fuzzFacade(input, *facade);
    auto* settings = new tolvane::testing::FakeSettingsStore;
    // Turns on the push of clock and site at linking.
    settings->ints[{tolvane::SettingsSection, tolvane::SetDateTimeKey}] = 1;
    tolvane::X2Mount mount(0, line, facade, nullptr, settings, nullptr, nullptr, nullptr, counter);

    mount.openLink();  // pushes the fuzzed site and clock
    // A fuzzed clock or site can keep the link from coming up. The second try drops the push, so
    // the operations below still get a chance to run linked.
    if (!mount.guard.linked()) {
        mount.autoDateTime = false;
        mount.openLink();
    }

    // Declarators initialize left to right, so ra is drawn before dec; drawing both inside the
    // call would leave the order unspecified.
    double ra = fuzzedDouble(input), dec = fuzzedDouble(input);
    mount.startSlewTo(ra, dec);
    ra = fuzzedDouble(input);
    dec = fuzzedDouble(input);
    mount.syncPosition(ra, dec);
    bool on = input.ConsumeBool(), ignore = input.ConsumeBool();
    double raRate = fuzzedDouble(input), decRate = fuzzedDouble(input);
    mount.applyTrackingRates(on, ignore, raRate, decRate);
    // Neither number is narrowed to a valid direction or rate first, and the move is ended whether
    // or not it started.
    std::int32_t direction = fuzzedInt(input);
    int rateIndex = fuzzedInt(input);
    mount.startOpenLoopMove(direction, rateIndex);
    mount.endOpenLoopMove();
    int nameIndex = fuzzedInt(input);
    // The buffer is small and its true size is passed, so a sanitizer can catch a write beyond it
    // for an odd index.
    char name[16];
    int nameSize = sizeof name;
    mount.rateNameFromIndexOpenLoopMove(nameIndex, name, nameSize);
    tolvane::dialog::DialogContext driver =
        tolvane::testing::driverDialogContext(mount, facade, settings);
    pressNumberButtons(input, driver, *facade);
    mount.closeLink();
    return 0;
}
