/*
 * Wires a driver to a simulated mount and reads widgets by name for the tests. When the driver
 * asks the facade for a dialog loader, the factory stores the driver's event sink in the tap and
 * gives the loader the tap instead. Each event thus reaches the driver first and the test's
 * callback second. The reading helpers turn a missing widget into a test failure and a fallback
 * value, so a test carries on.
 */
#include "simulated_mount_rig.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <chrono>

#include "host/qt/qt_gui_loader.h"
#include "host/qt/ui_folder.h"

namespace tolvane::testing {
namespace {

// Quick enough that a test waits for a tick in a few milliseconds.
constexpr std::chrono::milliseconds TestTimerPeriod{20};

// The failure is not fatal and the result can be null, so callers have to check it.
template <class Widget>
Widget* widgetOf(QDialog& dialog, const char* name) {
    auto* found = dialog.findChild<Widget*>(QString::fromUtf8(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

}  // namespace

// Members are initialised in the order of their declaration, so the clock must stay declared
// before the simulator that receives it.
SimulatedMountRig::SimulatedMountRig(sim::SimOptions options)
    : clock(std::make_shared<sim::ManualSimClock>(std::chrono::hours(1))),
      simulator(std::make_shared<sim::MountSimulator>(std::move(options), clock)) {
    facade = new host::SkyFacade;
    const std::string uiFolder = qtgui::uiFolderBeside(TOLVANE_LIBRARY_PATH);
    // The lambda keeps a pointer to this rig, so the rig must stay at its address while the
    // factory can be called.
    facade->setGuiLoaderFactory([this, uiFolder](X2GUIEventInterface* driverSink) {
        tap.driver = driverSink;
        return std::unique_ptr<GuiLoaderInterface>(
            std::make_unique<qtgui::QtGuiLoader>(uiFolder, &tap, TestTimerPeriod));
    });
    settings = new FakeSettingsStore;
    mount = std::make_unique<X2Mount>(0, new sim::InProcessSerial(simulator), facade,
                                      new FakeSleepService, settings, new FakeLogger,
                                      new FakeIoMutex, new FakeTickService, counter);
}

SimulatedMountRig::~SimulatedMountRig() = default;

QString widgetText(QDialog& dialog, const char* name) {
    if (auto* label = qobject_cast<QLabel*>(widgetOf<QWidget>(dialog, name))) return label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(widgetOf<QWidget>(dialog, name))) return edit->text();
    ADD_FAILURE() << name << " shows no text";
    return {};
}

bool widgetChecked(QDialog& dialog, const char* name) {
    auto* button = widgetOf<QAbstractButton>(dialog, name);
    return button != nullptr && button->isChecked();
}

double widgetValue(QDialog& dialog, const char* name) {
    auto* field = widgetOf<QAbstractSpinBox>(dialog, name);
    // Reading the property by name serves both whole-number and decimal spin boxes, whose value()
    // is not part of the common base class.
    return field != nullptr ? field->property("value").toDouble() : -1.0;
}

int comboIndex(QDialog& dialog, const char* name) {
    auto* combo = widgetOf<QComboBox>(dialog, name);
    // Qt itself gives -1 for a combo box without a selection, so a missing widget gets -2.
    return combo != nullptr ? combo->currentIndex() : -2;
}

}  // namespace tolvane::testing
