#pragma once
// The driver object: every host interface of the plug-in, the services the
// host handed over, the embedded mount protocol engine, the guard, and the
// capabilities of our own hosts.
#include <atomic>
#include <cstdint>
#include <memory>

#include "tolvane/x2/gui_services.h"
#include "tolvane/x2/host_services.h"
#include "tolvane/x2/mount_interfaces.h"
#include "tolvane/x2/settings_keys.h"
#include "protocol/monotonic_counter.h"
#include "protocol/mount_controller.h"
#include "plugin/clock_and_site_push_capability.h"
#include "plugin/custom_tracking_capability.h"
#include "plugin/guard.h"
#include "plugin/guide_move_capability.h"
#include "plugin/link_choices_capability.h"
#include "plugin/mount_features_capability.h"
#include "plugin/mount_status_capability.h"
#include "plugin/refusal_reason_capability.h"

namespace tolvane {

namespace dialog {
struct DialogContext;
}

inline constexpr int PortNameBufferSize = 1000;

class X2Mount final : public MountDriverInterface,
                      public SyncMountInterface,
                      public SlewToInterface,
                      public AsymmetricalEquatorialInterface,
                      public OpenLoopMoveInterface,
                      public TrackingRatesInterface,
                      public ParkInterface,
                      public UnparkInterface,
                      public ModalSettingsDialogInterface,
                      public X2GUIEventInterface,
                      public SerialPortParams2Interface,
                      public DriverSlewsToParkPositionInterface,
                      public PulseGuideInterface2 {
public:
    X2Mount(int instanceIndex, SerialIoInterface* serial, SkyFacadeInterface* facade,
            SleepServiceInterface* sleep, SettingsStoreInterface* settings, LoggerInterface* logger,
            IoMutexInterface* ioMutex, TickServiceInterface* ticks,
            const MonotonicCounter& counter = systemCounter());
    ~X2Mount() override;
    X2Mount(const X2Mount&) = delete;
    X2Mount& operator=(const X2Mount&) = delete;

    // DriverRootInterface, MountDriverInterface
    int deviceKind() const override;
    int lookupCapability(const char* identifier, void** answer) override;
    bool mountOption() override;
    int reportRaDec(double& ra, double& dec) override;
    int abortMotion() override;

    // LinkInterface
    int openLink() override;
    int closeLink() override;
    bool queryLinked() const override;

    // HardwareInfoInterface, DriverInfoInterface
    void reportDeviceName(TextOutInterface& sink) override;
    void reportDeviceTitle(TextOutInterface& sink) override;
    void reportDescription(TextOutInterface& sink) override;
    void reportFirmware(TextOutInterface& sink) override;
    void reportModel(TextOutInterface& sink) override;
    double reportDriverVersion() override;

    // NeedsRefractionInterface
    bool queryNeedsRefraction() override;

    // SyncMountInterface
    int syncPosition(double& ra, double& dec) override;
    bool querySynced() override;

    // SlewToInterface
    int startSlewTo(double& ra, double& dec) override;
    int querySlewDone(bool& complete) override;
    int finishSlew() override;

    // AsymmetricalEquatorialInterface
    bool knowsPierSide() override;
    int queryBeyondPole(bool& beyondPole) override;
    double reportFlipHourAngle() override;
    int reportHourAngleLimits(double& eastLimit, double& westLimit) override;

    // OpenLoopMoveInterface
    int startOpenLoopMove(std::int32_t& direction, int& rateIndex) override;
    int endOpenLoopMove() override;
    bool openLoopMoveOption() override;
    int openLoopRateCount() override;
    int rateNameFromIndexOpenLoopMove(int& index, char* name, int& size) override;
    int openLoopRateSelected() override;

    // TrackingRatesInterface
    int applyTrackingRates(bool& trackingOn, bool& ignoreRates, double& raRate,
                           double& decRate) override;
    int haltTracking() override;
    int resumeSiderealTracking() override;
    int reportTrackingRates(bool& trackingOn, double& raRate, double& decRate) override;

    // ParkInterface, UnparkInterface
    bool queryParked() override;
    int beginPark() override;
    int queryParkDone(bool& complete) override;
    int finishPark() override;
    int beginUnpark() override;
    int queryUnparkDone(bool& complete) override;
    int finishUnpark() override;

    // ModalSettingsDialogInterface, X2GUIEventInterface
    int prepareSettingsDialog() override;
    int runSettingsDialog() override;
    void handleGuiEvent(GuiExchangeInterface* exchange, const char* eventName) override;

    // SerialPortParams2Interface
    void reportPortName(TextOutInterface& sink) override;
    void storePortName(const char* portName) override;
    int baudRate() const override;
    void setBaudRate(int baudRate) override;
    bool baudRateFixed() const override;
    int parity() const override;
    void setParity(int parity) override;
    bool parityFixed() const override;

    // PulseGuideInterface2
    int pulseGuideOpenLoop(std::int32_t& code, void** openLoopMove) override;

    // ---- the driver's record ----
    int instanceIndex;
    MountController controller;
    // The link flag, the I/O mutex and the last refusal, around every host call.
    Guard guard;
    // Read without the I/O mutex by the unguarded answer.
    std::atomic<int> openLoopRateIndex{0};
    bool confirmationOpen = false;
    bool autoDateTime = false;
    bool zeroPositionDone = false;

    // ---- the capabilities of our own hosts, handed out by lookupCapability ----
    ClockAndSitePushCapability clockAndSitePush;
    RefusalReasonCapability refusalReason;
    MountFeaturesCapability mountFeatures;
    GuideMoveCapability guideMove;
    MountStatusCapability mountStatus;
    CustomTrackingCapability customTracking;
    LinkChoicesCapability linkChoices;

private:
    // A call on the link for the planetarium's interfaces, which promise 0 or
    // CommandFailed: any other code reaches the host as CommandFailed (logging
    // logText, if any); NotLinked while unlinked.
    template <typename Operation>
    int failingAsCommandFailed(const char* logText, Operation&& operation) noexcept;
    void log(const char* text) noexcept;
    void showText(TextOutInterface& sink, const char* text) noexcept;
    // Connects on the stored port, then pushes the clock and site when asked to.
    int connectAndPush();
    // Unlinked, and the port closed.
    void dropLink();
    // What the dialogs may reach of this driver.
    dialog::DialogContext dialogContext();
    // The port name stored in the settings, or "COM1".
    void storedPortName(char (&portName)[PortNameBufferSize]);
    // The device texts: what query writes, or unlinkedText while unlinked.
    void reportMountText(TextOutInterface& sink, const char* unlinkedText,
                         int (MountController::*query)(char*));

    // The host's services, destroyed in this order. The sleep and tick services
    // are only owned: the driver never calls them, but the host hands them over.
    std::unique_ptr<SerialIoInterface> serial_;
    std::unique_ptr<SkyFacadeInterface> facade_;
    std::unique_ptr<SleepServiceInterface> sleep_;
    std::unique_ptr<SettingsStoreInterface> settings_;
    std::unique_ptr<LoggerInterface> logger_;
    std::unique_ptr<IoMutexInterface> ioMutex_;
    std::unique_ptr<TickServiceInterface> ticks_;
};

}  // namespace tolvane
