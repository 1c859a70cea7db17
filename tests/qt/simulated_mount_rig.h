#pragma once
// The driver linked to a simulated mount in this process, its dialogs shown by the
// Qt loader through the stand-in facade, every event seen on the way to the driver.
#include <QDialog>
#include <QString>
#include <functional>
#include <memory>
#include <string>

#include "host/sky_facade.h"
#include "plugin/x2_mount.h"
#include "sim/in_process_serial.h"
#include "sim/mount_simulator.h"
#include "tests/support/fake_idle_services.h"
#include "tests/support/fake_io_mutex.h"
#include "tests/support/fake_logger.h"
#include "tests/support/fake_settings_store.h"
#include "tests/support/manual_counter.h"

namespace tolvane::testing {

// Hands each dialog event on to the driver, then lets the test look.
class EventTap final : public X2GUIEventInterface {
public:
    void handleGuiEvent(GuiExchangeInterface* exchange, const char* eventName) override {
        if (driver != nullptr) driver->handleGuiEvent(exchange, eventName);
        if (afterEvent) afterEvent(eventName);
    }
    X2GUIEventInterface* driver = nullptr;
    std::function<void(const std::string&)> afterEvent;
};

struct SimulatedMountRig {
    explicit SimulatedMountRig(sim::SimOptions options);
    ~SimulatedMountRig();

    // The mount's state now.
    sim::MountState mountState() const { return simulator->state(); }

    std::shared_ptr<sim::ManualSimClock> clock;
    std::shared_ptr<sim::MountSimulator> simulator;
    ManualCounter counter;
    EventTap tap;
    host::SkyFacade* facade = nullptr;
    FakeSettingsStore* settings = nullptr;
    std::unique_ptr<X2Mount> mount;
};

// The value of a widget of an open dialog, read as the user sees it.
QString widgetText(QDialog& dialog, const char* name);
bool widgetChecked(QDialog& dialog, const char* name);
double widgetValue(QDialog& dialog, const char* name);
int comboIndex(QDialog& dialog, const char* name);

}  // namespace tolvane::testing
