#pragma once
// indi_tolvane_telescope: the plug-in's second host. Offers the mount to every
// INDI client through INDI's telescope base class, which owns the properties'
// states; the driver implements the base's verbs, and every call reaches the
// mount through the plug-in, loaded as the stand-in host loads it.
#include <inditelescope.h>
#include <indiguiderinterface.h>
#include <inditimer.h>

#include <memory>
#include <optional>
#include <string>

#include "host/mount_host.h"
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
    // ACTIVE_DEVICES and DOME_POLICY back to what they were before a client's getProperties.
    void keepClientChoices(const std::string (&activeDevices)[2], int domePolicy);
    void keepForNextClients(const char* property);

    // ---- link (tolvane_telescope.cpp, link_recovery.cpp) ----
    // Why no command can reach the mount now; "" when one can.
    std::string linkProblem() const;
    bool linkUsable(const char* action);
    bool linkLost() const;
    // The link was lost in a poll: Alert, and the first re-link scheduled.
    void showLinkLost();
    void scheduleRelink();
    void tryRelink();
    // What the mount does now, at connect and after a re-link: parked, slewing.
    void readMountsMotion();
    void readMountIdentity();
    void pushClientSiteAndClock();
    void showMountsSite();
    // What a motion the session followed did when it ended.
    void showMotionEnds(const host::MountSnapshot& mount);
    // The refusal of a motion the base class would answer in its own words, or
    // take: parked, unparking ("" when none).
    std::string doorProblem(host::MotionKind kind, int axis = host::AnyAxis) const;

    // ---- pointing (pointing_properties.cpp) ----
    void showPosition(double ra, double dec);
    void noticeSlewStartedElsewhere(const host::MountSnapshot& mount);
    // A slew found running: Busy until it ends.
    void followFoundSlew();
    // ours: a goto of this driver, judged by the distance left to its target.
    void endSlew(bool ours, const host::MountSnapshot& mount);

    // ---- park (park_properties.cpp) ----
    void readParkPosition();

    // ---- moves and pulses (motion_properties.cpp, guide_pulses.cpp) ----
    bool moveAxis(int direction, TelescopeMotionCommand command);
    IPState startGuidePulse(int direction, uint32_t ms);
    void endGuidePulse(int axis);
    void endGuidePulses(IPState state);

    // ---- tracking (tracking_properties.cpp) ----
    int applyTrackingMode(int mode, double customRaRate);
    void readTracking(const host::MountSnapshot& mount);
    void showTracking(bool on);
    void followMountsRate(bool on, double raRate);
    // TELESCOPE_TRACK_MODE set to the mode of the mount's rate code, if it differs.
    void showMountsMode();
    // A TELESCOPE_TRACK_RATE message: sent while the mount tracks in the custom mode, else
    // kept (Idle, said so) for TRACK_CUSTOM or TRACK_ON.
    bool takeTrackRate(double raRate, double decRate);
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
    // The session's sentence for code, for the log.
    std::string refusalOf(int code) const;

    std::shared_ptr<DriverSettings> settings_ = std::make_shared<DriverSettings>();
    std::unique_ptr<host::PluginMount> session_;
    // The mount session over session_: the link, the poll, the motions started here.
    std::unique_ptr<host::MountHost> mount_;
    // The stops the last session could not send, for the next CONNECT.
    host::MotionLedger owedStops_;
    bool configLoaded_ = false;
    bool trackingConfigLoaded_ = false;
    // The saved mode and rate are being read: taken, not yet applied.
    bool loadingTrackingConfig_ = false;

    // What the client gave, kept for every new session.
    std::optional<host::ObservingSite> site_;
    std::optional<double> clockOffsetSeconds_;  // the client's clock minus ours
    std::optional<double> utcOffsetHours_;

    INDI::Timer relinkTimer_;

    // ---- what the properties show of the motions started here ----
    bool stopTrackingAfterSlew_ = false;
    bool gotoFailed_ = false;  // EQUATORIAL_EOD_COORD stays Alert
    // By axis (Dec, RA): a pulse's property shows it running, and its timer ends it.
    bool pulseShown_[2] = {false, false};
    INDI::Timer pulseTimer_[2];

    // ---- tracking as last shown; rate code -1 before the first read ----
    int shownRateCode_ = -1;
    // The client chose TRACK_CUSTOM last: a new rate goes to the mount.
    bool customChosen_ = false;
    // A mode was chosen (or read from the saved file): while the mount stands
    // still it is the one shown, the one TRACK_ON starts.
    bool modeChosen_ = false;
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
