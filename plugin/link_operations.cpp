// Opening and closing the link, the push of the host's clock and site, and
// the texts that identify the device and the driver.
#include <cstring>

#include "protocol/clock_and_site_push.h"
#include "plugin/guarded_call.h"

namespace tolvane {
namespace {

constexpr char DeviceTitle[] = "Tolvane Mount";
constexpr char DriverDescription[] = "Tolvane mount X2 plugin by the Tolvane developers";
constexpr double DriverVersion = 1.9;
constexpr char UnlinkedDeviceName[] = "Not connected1";
constexpr char UnlinkedMountText[] = "Not connected";

// The CEM120 family corrects for refraction itself.
constexpr const char* SelfRefractingModels[] = {"0120", "0121", "0122"};

void showText(TextOutInterface& sink, const char* text) noexcept {
    shielded(0, [&] {
        sink.setText(text);
        return 0;
    });
}

}  // namespace

// Codes pass through unchanged: the host sees why the link did not open.
int X2Mount::openLink() {
    return shielded(result::CommandFailed, [&] {
        IoLock lock(ioMutex_.get());
        controller.forgetFailedStep();
        const int outcome = shielded(result::CommandFailed, [&] {
            char portName[PortNameBufferSize];
            storedPortName(portName);
            const int connected = controller.connect(portName);
            if (connected != result::Ok) return connected;
            linked = true;
            if (!autoDateTime) return result::Ok;
            const auto note = [this](const char* text) { log(text); };
            const int clock = pushClock(controller, facade_.get(), nullptr, note);
            return clock != result::Ok ? clock : pushSite(controller, facade_.get());
        });
        if (outcome != result::Ok) {
            noteRefusal(outcome);
            shielded(0, [&] {
                controller.disconnect();
                return 0;
            });
            linked = false;
        }
        return outcome;
    });
}

int X2Mount::closeLink() {
    shielded(0, [&] {
        IoLock lock(ioMutex_.get());
        shielded(0, [&] {
            controller.disconnect();
            return 0;
        });
        linked = false;
        zeroPositionDone = false;
        return 0;
    });
    return result::Ok;
}

bool X2Mount::queryLinked() const { return controller.state().connected; }

void X2Mount::reportMountText(TextOutInterface& sink, const char* unlinkedText,
                              int (MountController::*query)(char*)) {
    const int outcome = guarded(nullptr, [&] {
        // A failed query leaves what it wrote, or nothing.
        char text[ReplyBufferSize] = {};
        (controller.*query)(text);
        sink.setText(text);
        return result::Ok;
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
    return guardedAnswer([&] {
        const auto& modelCode = controller.state().modelCode;
        for (const char* model : SelfRefractingModels)
            if (std::strncmp(modelCode, model, sizeof modelCode) == 0) return false;
        return true;
    });
}

}  // namespace tolvane
