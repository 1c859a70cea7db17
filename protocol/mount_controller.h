#pragma once
// The mount protocol engine: builds every command, decodes every reply and
// caches the mount's state between host calls. It has no lock: callers hold
// the host I/O mutex around every operation.
#include <functional>

#include "tolvane/x2/extension_capabilities.h"
#include "tolvane/x2/motion_values.h"
#include "tolvane/x2/host_services.h"
#include "protocol/monotonic_counter.h"
#include "protocol/mount_state.h"

namespace tolvane {

inline constexpr int CommandBufferSize = 256;
inline constexpr int ReplyBufferSize = 256;
inline constexpr int JogRateNameSize = 5;
// A status reply this recent serves a caller that needs no fresher one.
inline constexpr double StatusFreshSeconds = 1.0;

// The cache is the controller's own: the driver and the dialogs read it through state().
class MountController : private MountState {
public:
    explicit MountController(const MonotonicCounter& counter = systemCounter());
    MountController(const MountController&) = delete;
    MountController& operator=(const MountController&) = delete;

    // What the mount last reported, and when each part was last read.
    const MountState& state() const { return *this; }

    void setSerial(SerialIoInterface* serial) { serial_ = serial; }
    // Where the controller tells what it let pass: a King rate the mount did not
    // take at link, a model code it does not know.
    void setNoteSink(std::function<void(const char*)> sink) { note_ = std::move(sink); }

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

    // ---- the failed step ----
    // The first failure since forgetFailedStep: the exchanges record theirs.
    const FailedStep& failedStep() const { return failedStep_; }
    void forgetFailedStep();
    // The mount answered command with other than "1".
    void noteRefused(const char* command, int code);
    // An operation ended with code: unless the recorded step holds it, a reply
    // that did not read names the last command sent, any other code is the
    // plug-in's own refusal.
    void noteFailure(int code);

    // ---- status and position ----
    int getStatus();
    // The status no older than maxAgeSeconds: asks the mount only when the last reply is older.
    int refreshStatus(double maxAgeSeconds = StatusFreshSeconds);
    int getRaDec(double& ra, double& dec, bool force);
    // Read at link and kept; the setters below keep them true.
    int getMeridianTreatment(int& treatment, int& degreesPastMeridian);
    int getAltitudeLimit(int& limitDegrees);
    int isLocationValid(bool& valid) const;
    int isParked(bool& parked);
    // The mount's own state decides, read at most once per slew window; until
    // then the cached state (slewing, after startSlew) answers.
    int isSlewDone(bool& complete);

    // ---- connection and identification ----
    // Tries firstBaudRate first when it is one of the line's speeds, then the others.
    int connect(const char* portName, int firstBaudRate = 0);
    // The model and firmware are read once per link and kept.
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
    // As currentTrackingRate, from the last status read; nothing is sent.
    void reportedTrackingRate(bool& trackingOn, double& raRate, double& decRate) const;
    int startSiderealTracking();
    // The custom rate at ratio times sidereal, whatever preset rate it is near:
    // ":RR", ":RT4#", then ":ST1#" unless the mount tracks. Refused, nothing sent,
    // when the ratio does not print as d.dddd from SlowestCustomRatio on.
    int startCustomTracking(double ratio);
    int stopTracking();
    // The next tracking report reads the mount's status, not the cached one.
    void noteTrackingSwitched() { trackingSwitched = true; }
    int startJog(int direction, int rateIndex);
    int stopJog();
    // One axis's move, the other axis's left as it is; nothing is read first.
    // Refused when the direction or speed does not exist, OtherAxisAtAnotherSpeed
    // when the other axis moves at another speed (the mount has one for both).
    int startAxisJog(int direction, int rateIndex);
    // The axis's stop, sent whether or not this link moved it.
    int stopAxisJog(int axis);
    // ":Q#": ends a slew and both axes' moves; tracking goes on.
    int stopAllMotion();
    // The status a move is judged by: the host's tracking poll's last read when it
    // says neither slewing nor parked and no goto, park or unpark went out since,
    // else a fresh one.
    int refreshStatusForMove();

    // ---- park ----
    int parkMount();
    int unparkMount();
    int setParkPosition(double azimuthHours, double altitudeDegrees);
    int getParkPosition(double& azimuthHours, double& altitudeDegrees);

    // ---- zero and flats positions ----
    int gotoZeroPosition();
    int searchMechanicalZero();
    // A status just read, for the search asked for (zeroSearchStage).
    void followZeroSearch();
    int gotoFlatsPosition();

    // ---- site, time and limits ----
    int setLocation(float latitude, float longitude);
    int setUtcOffset(const char* offset);
    int setDaylightSaving(bool on);
    int setDateTime(double julianDate);
    // Read once per link and kept until the driver sets the offset, daylight saving or clock.
    int getUtcOffsetAndDst(char* offset, bool& daylightSaving);  // offset: at least 5 bytes
    int setAltitudeLimit(int degrees);
    int setMeridianTreatment(int flip, int degreesPastMeridian);

    // The tracking report reads the status again once its last read is older.
    static constexpr double TrackingRefreshSeconds = 1.0;
    // The manual-move speeds, by rate index, in multiples of the sidereal rate.
    static constexpr double JogRateSiderealMultiples[JogRateCount] = {1, 2, 8, 16, 64, 128, 256};
    const char jogRateNames[JogRateCount][JogRateNameSize] = {"1x",  "2x",   "8x",  "16x",
                                                              "64x", "128x", "256x"};

private:
    // The three calls that close the port, whatever connected says.
    void closePort();
    // Opens the port at baudRate; on failure closes it and returns the open's code.
    int openPort(const char* portName, int baudRate);
    // Asks for the model with connected set; false (and connected false) without an answer.
    bool handshake();
    // The exchanges behind the answers kept per link.
    int readMeridianTreatment();
    int readAltitudeLimit();
    // The queries that fill the cache once the mount has answered.
    int readMountSetup();
    // ":MountInfo#": the display name, modelCode, and the code the mount answered.
    int identifyModel(char* displayName, char (&answeredCode)[5]);
    void note(const char* text) const;
    // The speed, then the move; no move when the speed was not taken.
    int moveAxis(int direction, int rateIndex);

    void recordFailure(const char* command, int code, int kind);

    SerialIoInterface* serial_ = nullptr;
    std::function<void(const char*)> note_;
    FailedStep failedStep_;
    char lastSent_[CommandBufferSize] = {};
};

}  // namespace tolvane
