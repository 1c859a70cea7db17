// Construction, destruction, capability lookup and the serial parameters.
#include "plugin/x2_mount.h"

#include <cstring>

#include "tolvane/x2/capability_ids.h"
#include "protocol/serial_line.h"

namespace tolvane {
namespace {

constexpr int MountDeviceKind = 1;

template <typename Service>
void destroy(std::unique_ptr<Service>& service) noexcept {
    try {
        service.reset();
    } catch (...) {
        // A host service that throws from its destructor is already gone.
    }
}

}  // namespace

// Takes ownership of the host's services. Members are built in the order of their declaration, so
// the controller, the guard and the zero position flag exist before the capabilities that refer to
// them. The service pointers come last: the log callback given to clockAndSitePush must not run
// before logger_ is built.
X2Mount::X2Mount(int instanceIndex, SerialIoInterface* serial, SkyFacadeInterface* facade,
                 SleepServiceInterface* sleep, SettingsStoreInterface* settings,
                 LoggerInterface* logger, IoMutexInterface* ioMutex, TickServiceInterface* ticks,
                 const MonotonicCounter& counter)
    : instanceIndex(instanceIndex),
      controller(counter),
      guard(controller, ioMutex),
      clockAndSitePush(guard, controller, facade, [this](const char* text) { log(text); }),
      refusalReason(guard),
      mountFeatures(guard, controller, zeroPositionDone),
      guideMove(guard, controller),
      mountStatus(guard, controller),
      customTracking(guard, controller),
      linkChoices(guard, controller),
      serial_(serial),
      facade_(facade),
      sleep_(sleep),
      settings_(settings),
      logger_(logger),
      ioMutex_(ioMutex),
      ticks_(ticks) {
    // Wired up in the body because the note sink logs through logger_, which exists only now.
    controller.setSerial(serial_.get());
    controller.setNoteSink([this](const char* text) { log(text); });
    if (settings_ != nullptr) {
        // The default of 0 means off, like the false handed to shielded; any nonzero stored value
        // turns the setting on.
        autoDateTime = shielded(false, [&] {
            int defaultValue = 0;
            return settings_->readInt(SettingsSection, SetDateTimeKey, defaultValue) != 0;
        });
    }
}

X2Mount::~X2Mount() {
    // Left to themselves, members would be destroyed in reverse order of declaration. The explicit
    // calls release the serial service first and the tick service last. The controller was given
    // the raw serial pointer, so it must not be used for I/O from here on.
    destroy(serial_);
    destroy(facade_);
    destroy(sleep_);
    destroy(settings_);
    destroy(logger_);
    destroy(ioMutex_);
    destroy(ticks_);
}

int X2Mount::deviceKind() const { return MountDeviceKind; }

bool X2Mount::mountOption() { return false; }

// Returns Ok on every path, so the host must look at the answer: null means that the capability is
// not offered.
int X2Mount::lookupCapability(const char* identifier, void** answer) {
    if (answer == nullptr) return result::Ok;
    *answer = nullptr;
    if (identifier == nullptr) return result::Ok;
    // The casts matter because the answer travels as void*. Each interface base can lie at its own
    // address inside the object, so the pointer must be converted to that base before its type is
    // lost. The logger entry is the host's own service and is null when the host gave none.
    const struct {
        const char* identifier;
        void* answer;
    } capabilities[] = {
        {capability::SyncMount, static_cast<SyncMountInterface*>(this)},
        {capability::SlewTo, static_cast<SlewToInterface*>(this)},
        {capability::AsymmetricalEquatorial, static_cast<AsymmetricalEquatorialInterface*>(this)},
        {capability::OpenLoopMove, static_cast<OpenLoopMoveInterface*>(this)},
        {capability::NeedsRefraction, static_cast<NeedsRefractionInterface*>(this)},
        {capability::TrackingRates, static_cast<TrackingRatesInterface*>(this)},
        {capability::Park, static_cast<ParkInterface*>(this)},
        {capability::Unpark, static_cast<UnparkInterface*>(this)},
        {capability::ModalSettingsDialog, static_cast<ModalSettingsDialogInterface*>(this)},
        {capability::GuiEvent, static_cast<X2GUIEventInterface*>(this)},
        {capability::SerialPortParams2, static_cast<SerialPortParams2Interface*>(this)},
        {capability::DriverSlewsToParkPosition,
         static_cast<DriverSlewsToParkPositionInterface*>(this)},
        {capability::HardwareInfo, static_cast<HardwareInfoInterface*>(this)},
        {capability::DriverInfo, static_cast<DriverInfoInterface*>(this)},
        {capability::Logger, logger_.get()},
        {capability::PulseGuide2, static_cast<PulseGuideInterface2*>(this)},
        {capability::ClockAndSitePush,
         static_cast<ClockAndSitePushInterface*>(&clockAndSitePush)},
        {capability::RefusalReason, static_cast<RefusalReasonInterface*>(&refusalReason)},
        {capability::MountFeatures, static_cast<MountFeaturesInterface*>(&mountFeatures)},
        {capability::GuideMove, static_cast<GuideMoveInterface*>(&guideMove)},
        {capability::MountStatus, static_cast<MountStatusInterface*>(&mountStatus)},
        {capability::CustomTracking, static_cast<CustomTrackingInterface*>(&customTracking)},
        {capability::LinkChoices, static_cast<LinkChoicesInterface*>(&linkChoices)},
    };
    for (const auto& entry : capabilities) {
        // Compares the text and not the pointer, exactly and with regard to case.
        if (std::strcmp(identifier, entry.identifier) == 0) {
            *answer = entry.answer;
            break;
        }
    }
    return result::Ok;
}

void X2Mount::log(const char* text) noexcept {
    // Without a logger the text is dropped silently, so callers need no check of their own.
    if (logger_ == nullptr) return;
    shielded(0, [&] { return logger_->logLine(text); });
}

// Builds the default name first, so the buffer holds a usable name even without a settings store.
void X2Mount::storedPortName(char (&portName)[PortNameBufferSize]) {
    std::memset(portName, 0, sizeof portName);
    // Copies at most 999 of the 1000 characters; the zero fill above supplies the terminator that
    // strncpy omits when it cuts a text.
    std::strncpy(portName, DefaultPortName, sizeof portName - 1);
    if (settings_ == nullptr) return;
    // The default needs a buffer of its own, because readText writes its result into portName
    // while it may still be reading the default.
    char defaultName[PortNameBufferSize];
    std::memcpy(defaultName, portName, sizeof defaultName);
    settings_->readText(SettingsSection, PortNameKey, defaultName, portName, PortNameBufferSize);
    // Ends the text even if the store filled the whole buffer.
    portName[PortNameBufferSize - 1] = '\0';
}

void X2Mount::reportPortName(TextOutInterface& sink) {
    guard.run(guard::Unlocked, [&] {
        char portName[PortNameBufferSize];
        storedPortName(portName);
        sink.setText(portName);
        return result::Ok;
    });
}

void X2Mount::storePortName(const char* portName) {
    // A missing store or a null name leaves the setting as it is; the host gets no error, since
    // the interface returns nothing.
    if (settings_ == nullptr || portName == nullptr) return;
    guard.run(guard::Unlocked,
              [&] { return settings_->writeText(SettingsSection, PortNameKey, portName); });
}

// Speed and parity are constants to the host: the setters ignore their argument, and the two Fixed
// answers of true say so.
int X2Mount::baudRate() const { return serial_line::FixedBaudRate; }
void X2Mount::setBaudRate(int) {}
bool X2Mount::baudRateFixed() const { return true; }
int X2Mount::parity() const { return serial_line::NoParity; }
void X2Mount::setParity(int) {}
bool X2Mount::parityFixed() const { return true; }

int X2Mount::prepareSettingsDialog() { return result::Ok; }

}  // namespace tolvane
