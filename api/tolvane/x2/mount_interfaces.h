/*
 * Splits a mount driver into a base that every driver has and abilities that it may add.
 * MountDriverInterface joins identity, link, names, position and stop; the other classes stand
 * alone, and the host gets at one by passing its identifier to lookupCapability, where null means
 * the driver lacks it. Long motions are divided into a call that starts them, a query to poll and
 * a call that finishes them. Results come back as an int, 0 for success, while values travel
 * through reference parameters.
 */
#pragma once
// The interfaces the host calls on a mount driver, each with its operations in
// declaration order. Operations with a body are the interface's own defaults.
#include <cstdint>

#include "tolvane/x2/gui_services.h"
#include "tolvane/x2/host_services.h"

// The answer of lookupCapability is untyped, so it has to be the address of exactly the interface
// asked for. In a class with several bases each base sits at its own address, and a cast back from
// void* adjusts nothing.
class DriverRootInterface {
public:
    virtual ~DriverRootInterface() = default;
    virtual int deviceKind() const = 0;
    // Stores the sub-object for identifier in answer, or null; returns 0.
    virtual int lookupCapability(const char* identifier, void** answer) = 0;
};

class LinkInterface {
public:
    virtual ~LinkInterface() = default;
    virtual int openLink() = 0;
    virtual int closeLink() = 0;
    virtual bool queryLinked() const = 0;
    virtual bool linkOption() { return false; }
};

class HardwareInfoInterface {
public:
    virtual ~HardwareInfoInterface() = default;
    virtual void reportDeviceName(TextOutInterface& sink) = 0;
    virtual void reportDeviceTitle(TextOutInterface& sink) = 0;
    virtual void reportDescription(TextOutInterface& sink) = 0;
    virtual void reportFirmware(TextOutInterface& sink) = 0;
    virtual void reportModel(TextOutInterface& sink) = 0;
};

class DriverInfoInterface {
public:
    virtual ~DriverInfoInterface() = default;
    virtual double reportDriverVersion() = 0;
    // Has the same name and signature as HardwareInfoInterface's operation, so a single override
    // in a driver class answers both. A call on a MountDriverInterface has to name the base it
    // means, or it is ambiguous.
    virtual void reportDescription(TextOutInterface& sink) = 0;
};

class NeedsRefractionInterface {
public:
    virtual ~NeedsRefractionInterface() = default;
    virtual bool queryNeedsRefraction() = 0;
};

class MountDriverInterface : public DriverRootInterface,
                             public LinkInterface,
                             public HardwareInfoInterface,
                             public DriverInfoInterface,
                             public NeedsRefractionInterface {
public:
    ~MountDriverInterface() override = default;
    virtual bool mountOption() { return false; }
    virtual int reportRaDec(double& ra, double& dec) = 0;  // hours, degrees
    virtual int abortMotion() = 0;
};

class SyncMountInterface {
public:
    virtual ~SyncMountInterface() = default;
    virtual int syncPosition(double& ra, double& dec) = 0;
    virtual bool querySynced() = 0;
};

class SlewToInterface {
public:
    virtual ~SlewToInterface() = default;
    // The target has to pass raInSky and decInSky: 0.0 hours is accepted, 24.0 is refused and must
    // be wrapped to 0.0 first.
    virtual int startSlewTo(double& ra, double& dec) = 0;
    // The return value tells whether the query worked, complete whether the motion has ended; a
    // polling caller needs both.
    virtual int querySlewDone(bool& complete) = 0;
    virtual int finishSlew() = 0;
};

class AsymmetricalEquatorialInterface {
public:
    virtual ~AsymmetricalEquatorialInterface() = default;
    virtual bool knowsPierSide() { return false; }
    virtual int queryBeyondPole(bool& beyondPole) {
        beyondPole = false;
        return 0;
    }
    // 0 hours is the meridian itself.
    virtual double reportFlipHourAngle() { return 0.0; }  // hours
    // Both limits are written before success is returned, so the caller never reads an unset
    // variable.
    virtual int reportHourAngleLimits(double& eastLimit, double& westLimit) {
        eastLimit = 0.0;
        westLimit = 0.0;
        return 0;
    }
};

class OpenLoopMoveInterface {
public:
    virtual ~OpenLoopMoveInterface() = default;
    // direction: 0 north, 1 south, 2 east, 3 west.
    virtual int startOpenLoopMove(std::int32_t& direction, int& rateIndex) = 0;
    virtual int endOpenLoopMove() = 0;
    virtual bool openLoopMoveOption() { return false; }
    virtual int openLoopRateCount() = 0;
    virtual int rateNameFromIndexOpenLoopMove(int& index, char* name, int& size) = 0;
    virtual int openLoopRateSelected() = 0;
};

// Rates in arcseconds per second; the RA rate is the shortfall from sidereal.
class TrackingRatesInterface {
public:
    virtual ~TrackingRatesInterface() = default;
    // An raRate of 0 is plain sidereal. The lunar rate is a shortfall of 0.5490149, that is
    // 15.0410681 - 0.5490149 = 14.4920532 arcseconds per second.
    virtual int applyTrackingRates(bool& trackingOn, bool& ignoreRates, double& raRate,
                                   double& decRate) = 0;
    // Needs no override of its own, as it ends in applyTrackingRates. The arguments are named
    // locals because non-const references cannot bind to literals.
    virtual int haltTracking() {
        bool on = false;
        bool ignore = true;
        double ra = 0.0;
        double dec = 0.0;
        return applyTrackingRates(on, ignore, ra, dec);
    }
    virtual int resumeSiderealTracking() {
        bool on = true;
        bool ignore = true;
        double ra = 0.0;
        double dec = 0.0;
        return applyTrackingRates(on, ignore, ra, dec);
    }
    virtual int reportTrackingRates(bool& trackingOn, double& raRate, double& decRate) = 0;
};

class ParkInterface {
public:
    virtual ~ParkInterface() = default;
    // A driver that can tell that its mount is parked has to override this, or the host always
    // hears "not parked".
    virtual bool queryParked() { return false; }
    virtual int beginPark() = 0;
    virtual int queryParkDone(bool& complete) = 0;
    virtual int finishPark() = 0;
};

class UnparkInterface {
public:
    virtual ~UnparkInterface() = default;
    virtual int beginUnpark() = 0;
    virtual int queryUnparkDone(bool& complete) = 0;
    virtual int finishUnpark() = 0;
};

class ModalSettingsDialogInterface {
public:
    virtual ~ModalSettingsDialogInterface() = default;
    virtual int prepareSettingsDialog() = 0;
    virtual int runSettingsDialog() = 0;
};

// Serial line parameters as the host shows them.
class SerialPortParams2Interface {
public:
    virtual ~SerialPortParams2Interface() = default;
    virtual void reportPortName(TextOutInterface& sink) = 0;
    virtual void storePortName(const char* portName) = 0;
    virtual int baudRate() const = 0;
    virtual void setBaudRate(int baudRate) = 0;
    virtual bool baudRateFixed() const = 0;
    virtual int parity() const = 0;
    virtual void setParity(int parity) = 0;
    virtual bool parityFixed() const = 0;
    // The defaults from here on fix 8 data bits, 1 stop bit and flow control 0, and the setters
    // drop their argument. A driver that makes one of them adjustable has to override its getter,
    // setter and Fixed query together.
    virtual int dataBits() const { return 8; }
    virtual void setDataBits(int) {}
    virtual bool dataBitsFixed() const { return true; }
    virtual int stopBits() const { return 1; }
    virtual void setStopBits(int) {}
    virtual bool stopBitsFixed() const { return true; }
    virtual int flowControl() const { return 0; }
    virtual void setFlowControl(int) {}
    virtual bool flowControlFixed() const { return true; }
};

// Tells the host that parking slews to the mount's stored park position.
class DriverSlewsToParkPositionInterface {
public:
    // There is no operation to call: that lookupCapability finds this interface is the whole
    // message.
    virtual ~DriverSlewsToParkPositionInterface() = default;
};

class PulseGuideInterface2 {
public:
    virtual ~PulseGuideInterface2() = default;
    virtual int pulseGuideOpenLoop(std::int32_t& code, void** openLoopMove) = 0;
};
