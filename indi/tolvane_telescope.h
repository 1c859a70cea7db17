#pragma once
// indi_tolvane_telescope: the plug-in's second host. Offers the mount to every
// INDI client through INDI's telescope base class, which owns the properties'
// states; the driver implements the base's verbs, and every call reaches the
// mount through the plug-in, loaded as the stand-in host loads it.
#include <inditelescope.h>
#include <indiguiderinterface.h>
#include <inditimer.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "host/observing_site.h"
#include "host/plugin_mount.h"
#include "indi/driver_settings.h"

namespace tolvane::indi {

class TolvaneTelescope : public INDI::Telescope, public INDI::GuiderInterface {
public:
    TolvaneTelescope();
    ~TolvaneTelescope() override;

    const char* getDefaultName() override;
    bool initProperties() override;
    bool updateProperties() override;
    void ISGetProperties(const char* dev) override;
    bool ISNewNumber(const char* dev, const char* name, double values[], char* names[],
                     int n) override;
    bool ISNewSwitch(const char* dev, const char* name, ISState* states, char* names[],
                     int n) override;
    bool ISNewText(const char* dev, const char* name, char* texts[], char* names[], int n) override;

    IPState GuideNorth(uint32_t ms) override;
    IPState GuideSouth(uint32_t ms) override;
    IPState GuideEast(uint32_t ms) override;
    IPState GuideWest(uint32_t ms) override;

    // Stops what this driver set moving, then closes the link (exit_stops.cpp);
    // the signals and the end of the server's pipe end here too.
    void stopAndClose(const char* why);

protected:
    bool Connect() override;
    bool Disconnect() override;
    bool ReadScopeStatus() override;
    bool Goto(double ra, double dec) override;
    bool Sync(double ra, double dec) override;
    bool Abort() override;
    bool Park() override;
    bool UnPark() override;
    bool MoveNS(INDI_DIR_NS dir, TelescopeMotionCommand command) override;
    bool MoveWE(INDI_DIR_WE dir, TelescopeMotionCommand command) override;
    bool SetSlewRate(int index) override;
    bool SetTrackMode(uint8_t mode) override;
    bool SetTrackEnabled(bool enabled) override;
    bool SetTrackRate(double raRate, double deRate) override;
    bool SetParkPosition(double azimuth, double altitude) override;
    bool SetCurrentPark() override;
    bool SetDefaultPark() override;
    bool updateLocation(double latitude, double longitude, double elevation) override;
    bool updateTime(ln_date* utc, double utcOffset) override;
    bool saveConfigItems(FILE* fp) override;

private:
    // ---- link (tolvane_telescope.cpp, link_recovery.cpp) ----
    // Why no command can reach the mount now; nullptr when one can.
    const char* linkProblem() const;
    bool linkUsable(const char* action);
    void noteFailedPoll();
    void loseLink();
    void scheduleRelink();
    void tryRelink();
    // What the mount does now, at connect and after a re-link: parked, slewing.
    void readMountsMotion();
    void readMountIdentity();
    void pushClientSiteAndClock();
    void showMountsSite();

    // ---- pointing (pointing_properties.cpp) ----
    void showPosition(double ra, double dec);
    void noticeSlewStartedElsewhere();
    // A slew found running: Busy until it ends.
    void followFoundSlew();
    void followSlew();
    void endSlew();

    // ---- park (park_properties.cpp) ----
    void followPark();
    void readParkPosition();

    // ---- moves and pulses (motion_properties.cpp, guide_pulses.cpp) ----
    bool moveAxis(int direction, TelescopeMotionCommand command);
    IPState startGuidePulse(int direction, uint32_t ms);
    void endGuidePulse(int axis);
    void endGuidePulses(IPState state);
    // The stops of what this driver set moving, and what they did in words (exit_stops.cpp).
    std::string stopMotionStartedHere();

    // ---- tracking (tracking_properties.cpp) ----
    int applyTrackingMode(int mode, double customRaRate);
    void readTracking();
    void showTracking(bool on);
    void followMountsRate(bool on, double raRate);
    void restoreSavedTracking();

    // ---- the Mount tab (mount_tab.cpp) ----
    void initMountTab();
    void defineMountTab(bool connected);
    bool handleMountTabSwitch(const char* name, ISState* states, char* names[], int n);
    bool handleMountTabNumber(const char* name, double values[], char* names[], int n);
    void readMountTab();
    void refreshSlewReadiness();

    // ---- the door (tolvane_telescope.cpp): a message that cannot be taken
    // whole turns its property Alert with the reason logged, and nothing is sent.
    bool refuse(ISwitchVectorProperty& property, const std::string& reason);
    bool refuse(INumberVectorProperty& property, const std::string& reason);
    bool refuse(ITextVectorProperty& property, const std::string& reason);
    // Null, with problem set, when the plug-in cannot serve this driver.
    std::unique_ptr<host::PluginMount> loadPlugin(std::string& problem) const;
    // The plug-in's last refusal after code, for the log.
    std::string refusalOf(int code) const;

    std::shared_ptr<DriverSettings> settings_ = std::make_shared<DriverSettings>();
    std::unique_ptr<host::PluginMount> session_;
    bool configLoaded_ = false;
    bool trackingConfigLoaded_ = false;
    // The saved mode and rate are being read: taken, not yet applied.
    bool loadingTrackingConfig_ = false;

    // What the client gave, kept for every new session.
    std::optional<host::ObservingSite> site_;
    std::optional<double> clockOffsetSeconds_;  // the client's clock minus ours
    std::optional<double> utcOffsetHours_;

    // ---- the link ----
    bool linkLost_ = false;
    int failedPolls_ = 0;
    int relinkAttempt_ = 0;
    INDI::Timer relinkTimer_;

    // ---- what this driver set moving ----
    // A goto or park of this driver runs: a stop on exit sends the mount's stop-all.
    bool slewStartedHere_ = false;
    bool stopTrackingAfterSlew_ = false;
    bool gotoFailed_ = false;  // EQUATORIAL_EOD_COORD stays Alert
    double targetRa_ = 0.0;
    double targetDec_ = 0.0;
    bool unparking_ = false;
    std::chrono::steady_clock::time_point parkStarted_;
    // By axis (Dec, RA): a move or pulse of this driver runs on it; the ones that
    // ran when the line went, stopped once it is back.
    bool axisBusy_[2] = {false, false};
    bool axisCutOff_[2] = {false, false};
    bool pulseRunning_[2] = {false, false};
    INDI::Timer pulseTimer_[2];

    // ---- tracking as last shown; rate code -1 before the first read ----
    int shownRateCode_ = -1;
    bool shownTrackingOn_ = false;
    int pollsSinceReadiness_ = 0;

    // ---- properties of our own ----
    IText PortT[1]{};
    ITextVectorProperty PortTP{};
    ISwitch AutoPushS[2]{};
    ISwitchVectorProperty AutoPushSP{};
    IText MountInfoT[2]{};
    ITextVectorProperty MountInfoTP{};
    INumber GuideRateN[2]{};
    INumberVectorProperty GuideRateNP{};

    ISwitch ZeroS[3]{};
    ISwitchVectorProperty ZeroSP{};
    ISwitch FlatsS[1]{};
    ISwitchVectorProperty FlatsSP{};
    INumber AltitudeLimitN[1]{};
    INumberVectorProperty AltitudeLimitNP{};
    ISwitch MeridianS[2]{};
    ISwitchVectorProperty MeridianSP{};
    INumber MeridianLimitN[1]{};
    INumberVectorProperty MeridianLimitNP{};
    ILight ReadinessL[5]{};
    ILightVectorProperty ReadinessLP{};
};

}  // namespace tolvane::indi
