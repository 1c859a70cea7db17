#pragma once
// The mount protocol engine: builds every command, decodes every reply and
// caches the mount's state between host calls. It has no lock: callers hold
// the host I/O mutex around every operation.
#include <atomic>

#include "tolvane/x2/extension_capabilities.h"
#include "tolvane/x2/host_services.h"
#include "protocol/monotonic_counter.h"
#include "protocol/stopwatch.h"

namespace tolvane {

inline constexpr int CommandBufferSize = 256;
inline constexpr int ReplyBufferSize = 256;
inline constexpr int JogRateCount = 7;
inline constexpr int JogRateNameSize = 5;
inline constexpr double SIDEREAL_RATE = SiderealRate;  // arcseconds per second

// Direction of a manual move.
namespace jog {
inline constexpr int North = 0;
inline constexpr int South = 1;
inline constexpr int East = 2;
inline constexpr int West = 3;
// Before the first move: stopJog sends nothing.
inline constexpr int None = -1;
}  // namespace jog

class MountController {
public:
    explicit MountController(const MonotonicCounter& counter = systemCounter());
    MountController(const MountController&) = delete;
    MountController& operator=(const MountController&) = delete;

    void setSerial(SerialIoInterface* serial) { serial_ = serial; }

    // ---- exchange ----
    // Writes command and reads exactly replyLength characters within 1000 ms.
    // On success reply holds the text without its closing '#'; on failure it is untouched.
    int sendCommand(const char* command, char* reply, int replyLength);
    // As sendCommand, for the replies that end in '#': one whose last character is
    // not '#' is not this command's answer (line noise, or an earlier command's late
    // reply) and gives ReplyGarbled, the reply buffer untouched.
    int sendQuery(const char* command, char* reply, int replyLength);
    // Writes command and reads nothing (the manual-move commands).
    int sendWriteOnly(const char* command);
    // Closes the port if it is open; always leaves connected false.
    void disconnect();

    // ---- status and position ----
    int getStatus();
    int getRaDec(double& ra, double& dec, bool force);
    int getMeridianTreatment(int& treatment, int& degreesPastMeridian);
    int getAltitudeLimit(int& limitDegrees);
    int isLocationValid(bool& valid) const;
    int isParked(bool& parked);
    // The mount's own state decides, read at most once per slew window; until
    // then the cached state (slewing, after startSlew) answers.
    int isSlewDone(bool& complete);

    // ---- connection and identification ----
    int connect(const char* portName);
    int getModel(char* displayName);  // 256-byte buffer
    int getFirmware(char* firmware);  // 256-byte buffer

    // ---- slew, sync and abort ----
    int setTarget(double ra, double dec);
    int startSlew(double ra, double dec);
    int syncTo(double ra, double dec);
    int abortSlew();

    // ---- tracking and manual moves ----
    int selectTrackingRate(bool trackingOn, bool ignoreRates, double raRate, double decRate);
    int currentTrackingRate(bool& trackingOn, double& raRate, double& decRate);
    int startSiderealTracking();
    int stopTracking();
    int startJog(int direction, int rateIndex);
    int stopJog();

    // ---- park ----
    int parkMount();
    int unparkMount();
    int setParkPosition(double azimuthHours, double altitudeDegrees);
    int getParkPosition(double& azimuthHours, double& altitudeDegrees);

    // ---- zero and flats positions ----
    int gotoZeroPosition();
    int searchMechanicalZero();
    int gotoFlatsPosition();

    // ---- site, time and limits ----
    int setLocation(float latitude, float longitude);
    int setUtcOffset(const char* offset);
    int setDaylightSaving(bool on);
    int setDateTime(double julianDate);
    int getUtcOffsetAndDst(char* offset, bool& daylightSaving);  // offset: at least 5 bytes
    int setAltitudeLimit(int degrees);
    int setMeridianTreatment(int flip, int degreesPastMeridian);

    // ---- cached mount state ----
    float latitude = 0.0f;
    float longitude = 0.0f;  // the mount's sign: east positive
    int systemState = 0;
    int trackingRateCode = 0;
    float customRateRatio = 1.0f;
    // These two and connected are read by host calls that take no mutex.
    std::atomic<int> pierSide{0};
    std::atomic<int> meridianDegrees{0};
    int gpsState = 0;
    int timeSource = 0;
    char modelCode[5] = {};
    bool parkedFlag = false;
    std::atomic<bool> connected{false};
    int jogDirection = jog::None;
    const char jogRateNames[JogRateCount][JogRateNameSize] = {"1x",  "2x",   "8x",  "16x",
                                                              "64x", "128x", "256x"};
    Stopwatch slewWatch;
    Stopwatch positionWatch;
    Stopwatch trackingWatch;
    Stopwatch parkWatch;
    float cachedRa = 0.0f;
    float cachedDec = 0.0f;
    // The cached position came from the mount on this link; until then every read asks.
    bool positionCached = false;

private:
    // The three calls that close the port, whatever connected says.
    void closePort();
    // Opens the port at baudRate; on failure closes it and returns the open's code.
    int openPort(const char* portName, int baudRate);
    // Asks for the model with connected set; false (and connected false) without an answer.
    bool handshake();
    // The queries that fill the cache once the mount has answered.
    int readMountSetup();

    SerialIoInterface* serial_ = nullptr;
};

}  // namespace tolvane
