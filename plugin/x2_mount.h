#pragma once
// The driver object: every host interface of the plug-in, the services the
// host handed over, and the embedded mount protocol engine.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <type_traits>

#include "tolvane/x2/extension_capabilities.h"
#include "tolvane/x2/gui_services.h"
#include "tolvane/x2/host_services.h"
#include "tolvane/x2/mount_interfaces.h"
#include "tolvane/x2/settings_keys.h"
#include "protocol/monotonic_counter.h"
#include "protocol/mount_controller.h"
#include "plugin/guard_policy.h"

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
                      public PulseGuideInterface2,
                      public ClockAndSitePushInterface,
                      public RefusalReasonInterface,
                      public MountFeaturesInterface,
                      public GuideMoveInterface,
                      public MountStatusInterface,
                      public CustomTrackingInterface {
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

    // ClockAndSitePushInterface, RefusalReasonInterface, MountFeaturesInterface,
    // GuideMoveInterface, MountStatusInterface: the capabilities of our own hosts.
    int pushClockNow() override;
    int pushSiteNow() override;
    int lastRefusalCode() override;
    void reportLastRefusal(TextOutInterface& sink) override;
    void reportLastFailedStep(FailedStep& step, TextOutInterface& stepName) override;
    void forgetLastRefusal() override;
    int searchMechanicalZero() override;
    int gotoZeroPosition() override;
    int gotoFlatsPosition() override;
    int confirmZeroPosition() override;
    int storeParkPosition(double azimuthHours, double altitudeDegrees) override;
    int reportParkPosition(double& azimuthHours, double& altitudeDegrees) override;
    int storeAltitudeLimit(int degrees) override;
    int reportAltitudeLimit(int& degrees) override;
    int storeMeridianTreatment(int treatment, int degreesPastMeridian) override;
    int reportMeridianTreatment(int& treatment, int& degreesPastMeridian) override;
    int reportSlewReadiness(SlewReadiness& readiness, TextOutInterface& verdict) override;
    int startGuideMove(int direction) override;
    int endGuideMove() override;
    int startAxisMove(int direction, int rateIndex) override;
    int endAxisMove(int axis) override;
    int stopAllMotion() override;
    int reportGuideRate(double& siderealMultiple) override;
    int reportTrackingRateCode(int& code) override;
    int reportMountSite(double& latitude, double& eastLongitude) override;
    int startCustomTracking(double siderealRatio) override;
    int reportMountStatus(MountStatusReport& status) override;

    // Dialog actions, run inside the settings dialog's modal run.
    int dispatchDialogEvent(GuiExchangeInterface* exchange, const char* eventName);
    int askConfirmation(const char* question, bool& okPressed);
    int refreshStatusPanel(GuiExchangeInterface* exchange);

    // ---- the driver's record ----
    int instanceIndex;
    MountController controller;
    // Read without the I/O mutex by the link check and the unguarded answers.
    std::atomic<bool> linked{false};
    std::atomic<int> openLoopRateIndex{0};
    bool confirmationOpen = false;
    bool autoDateTime = false;
    bool zeroPositionDone = false;

private:
    // The one guard of every host call: the policy's link check and I/O mutex,
    // no exception out (the fallback instead), and, under the mutex, the failed
    // step recorded for the refusal reasons. The call's own answer comes back.
    template <typename Operation>
    auto guarded(guard::Policy policy, Operation&& operation) noexcept
        -> std::invoke_result_t<Operation&>;
    // A call on the link for the planetarium's interfaces, which promise 0 or
    // CommandFailed: any other code reaches the host as CommandFailed (logging
    // logText, if any); NotLinked while unlinked.
    template <typename Operation>
    int failingAsCommandFailed(const char* logText, Operation&& operation) noexcept;
    // A call on the link for our own hosts' capabilities: the failing code
    // reaches them unchanged.
    template <typename Operation>
    int failingWithItsCode(Operation&& operation) noexcept;
    // After a guarded operation: the failed step the controller recorded, if any.
    void noteRefusal(int code) noexcept;
    // NotLinked, recorded as the plug-in's own refusal.
    int refusedUnlinked() noexcept;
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

    // The last failure of a guarded operation, and whether the mount was parked
    // then; read by hosts without the I/O mutex.
    std::mutex refusalMutex_;
    FailedStep lastRefusal_;
    bool lastRefusalWhileParked_ = false;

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
