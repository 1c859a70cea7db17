// Opening and closing the link, the push of the host's clock and site, and
// the texts that identify the device and the driver.
#include <cstring>

#include "protocol/clock_and_site_push.h"
#include "plugin/x2_mount.h"
#include "plugin/link_speed_memory.h"

namespace tolvane {
namespace {

constexpr char DeviceTitle[] = "Tolvane Mount";
constexpr char DriverDescription[] = "Tolvane mount X2 plugin by the Tolvane developers";
constexpr double DriverVersion = TOLVANE_DRIVER_VERSION;
constexpr char UnlinkedDeviceName[] = "Not connected1";
constexpr char UnlinkedMountText[] = "Not connected";

// The CEM120 family corrects for refraction itself.
constexpr const char* SelfRefractingModels[] = {"0120", "0121", "0122"};

}  // namespace

void X2Mount::showText(TextOutInterface& sink, const char* text) noexcept {
    guard.run(guard::Unlocked, [&] {
        sink.setText(text);
        return result::Ok;
    });
}

int X2Mount::connectAndPush() {
    char portName[PortNameBufferSize];
    storedPortName(portName);
    const int remembered = rememberedBaudRate(settings_.get(), portName);
    const int connected = controller.connect(portName, remembered);
    if (connected != result::Ok) return connected;
    rememberBaudRate(settings_.get(), portName, remembered, controller.state().lineBaudRate);
    guard.setLinked(true);
    if (!autoDateTime) return result::Ok;
    const auto note = [this](const char* text) { log(text); };
    const int clock =
        pushClock(controller, facade_.get(), nullptr, note, ZoneRefusal::NotedAtLink);
    return clock != result::Ok ? clock : pushSite(controller, facade_.get());
}

// Codes pass through unchanged: the host sees why the link did not open. Any
// failure, a thrown one too, leaves the link down and the port closed.
int X2Mount::openLink() {
    return guard.run(guard::InTurn, [&] {
        const int outcome = shielded(result::CommandFailed, [&] { return connectAndPush(); });
        if (outcome != result::Ok) dropLink();
        return outcome;
    });
}

int X2Mount::closeLink() {
    guard.run(guard::InTurn, [&] {
        zeroPositionDone = false;
        dropLink();
        return result::Ok;
    });
    return result::Ok;
}

void X2Mount::dropLink() {
    guard.setLinked(false);
    controller.disconnect();
}

bool X2Mount::queryLinked() const { return controller.state().connected; }

void X2Mount::reportMountText(TextOutInterface& sink, const char* unlinkedText,
                              int (MountController::*query)(char*)) {
    const int outcome = guard.run(guard::OnTheLink, [&] {
        // A failed query leaves what it wrote, or nothing; its code is the refusal
        // record's, for the hosts that ask why the text is empty.
        char text[ReplyBufferSize] = {};
        const int read = (controller.*query)(text);
        sink.setText(text);
        return read;
    });
    if (outcome == result::NotLinked) showText(sink, unlinkedText);
}

void X2Mount::reportDeviceName(TextOutInterface& sink) {
    reportMountText(sink, UnlinkedDeviceName, &MountController::getModel);
}

void X2Mount::reportModel(TextOutInterface& sink) {
    reportMountText(sink, UnlinkedMountText, &MountController::getModel);
}

void X2Mount::reportFirmware(TextOutInterface& sink) {
    reportMountText(sink, UnlinkedMountText, &MountController::getFirmware);
}

void X2Mount::reportDeviceTitle(TextOutInterface& sink) { showText(sink, DeviceTitle); }

void X2Mount::reportDescription(TextOutInterface& sink) { showText(sink, DriverDescription); }

double X2Mount::reportDriverVersion() { return DriverVersion; }

bool X2Mount::queryNeedsRefraction() {
    return guard.run(guard::OnTheLink, [&] {
        const auto& modelCode = controller.state().modelCode;
        for (const char* model : SelfRefractingModels)
            if (std::strncmp(modelCode, model, sizeof modelCode) == 0) return false;
        return true;
    });
}

}  // namespace tolvane
