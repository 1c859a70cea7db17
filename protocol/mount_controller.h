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
    // The step that failed the last operation, as noteOutcome or noteAnswerGiven found it.
    const FailedStep& failedStep() const { return failedStep_; }
    // Forgets the steps of the operation before.
    void forgetFailedStep();
    // The mount answered command with other than "1".
    void noteRefused(const char* command, int code);
    // An operation ended with code. Ok: nothing failed it, whatever it let pass on
    // its way. Otherwise the latest step that failed with that code (operations
    // that tell a step's failure as a code of their own restate the step), else
    // the plug-in's own refusal.
    void noteOutcome(int code);
    // An answer (no code) was given: the latest step that failed on its way stands.
    void noteAnswerGiven();

    // ---- status and position ----
    int getStatus();
    // The status no older than maxAgeSeconds: asks the mount only when the last reply is older.
    int refreshStatus(double maxAgeSeconds = StatusFreshSeconds);
    int getRaDec(double& ra, double& dec, bool force);
    // Asked of the mount at every call: a hand controller may have changed them.
    // The treatment's degrees are kept in meridianDegrees for the flip's hour angle.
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
    // keep: the next links read the status in place of selecting the King rate, so
    // the mount tracks on at the rate it had (a host that links for one command).
    void keepTrackingRateAtLink(bool keep) { keepRateAtLink_ = keep; }
    // The model and firmware are read once per link and kept.
    int getModel(char* displayName);  // 256-byte buffer
    int getFirmware(char* firmware);  // 256-byte buffer

    // ---- slew, sync and abort ----
    int setTarget(double ra, double dec);
    int startSlew(double ra, double dec);
    int syncTo(double ra, double dec);
    int abortSlew();

    // ---- tracking and manual moves ----
    // The rate, then ":ST1#" when a fresh status shows the mount standing still;
    // MountParked, with no ":ST1#", when it shows it parked.
    int selectTrackingRate(bool trackingOn, bool ignoreRates, double raRate, double decRate);
    int currentTrackingRate(bool& trackingOn, double& raRate, double& decRate);
    // As currentTrackingRate, from the last status read; nothing is sent.
    void reportedTrackingRate(bool& trackingOn, double& raRate, double& decRate) const;
    // ":RT0#", ":ST1#" on a fresh status: MountParked or MountSlewing, nothing
    // sent, on a parked or slewing mount.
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
    // Degrees; the longitude in the mount's sign (east positive).
    int setLocation(double latitude, double longitude);
    int setUtcOffset(const char* offset);
    int setDaylightSaving(bool on);
    int setDateTime(double julianDate);
    // Asked of the mount at every call: what a person sees. offset: at least 5 bytes.
    int getUtcOffsetAndDst(char* offset, bool& daylightSaving);
    // For polls: the last reading on this link, the mount asked only when there is
    // none (or the driver has set the offset or daylight saving since).
    int recentUtcOffsetAndDst(char* offset, bool& daylightSaving);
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
    // The queries that fill the cache once the mount has answered.
    int readMountSetup();
    // ":RT3#"; a reply other than 1 is noted, not failed.
    int selectKingRateAtLink();
    // ":MountInfo#": the display name, modelCode, and the code the mount answered.
    int identifyModel(char* displayName, char (&answeredCode)[5]);
    void note(const char* text) const;
    // The speed, then the move; no move when the speed was not taken.
    int moveAxis(int direction, int rateIndex);

    void recordFailure(const char* command, int code, int kind);
    // A reply that came whole but does not decode: the last command's.
    int undecodedReply();
    // The link's own reading, once, while it is this recent; unshown is cleared either way.
    bool takeLinkReading(bool& unshown);
    // The latest failed step's failure, told from now on as code.
    void retell(int code);
    // stepResult, a step's failure, told as code; a failed port keeps its own.
    int restated(int stepResult, int code);

    SerialIoInterface* serial_ = nullptr;
    std::function<void(const char*)> note_;
    static constexpr int MaxFailedSteps = 8;
    FailedStep failedSteps_[MaxFailedSteps];
    int failedStepCount_ = 0;
    FailedStep failedStep_;
    char lastSent_[CommandBufferSize] = {};
    bool keepRateAtLink_ = false;
};

}  // namespace tolvane
