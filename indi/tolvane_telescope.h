#pragma once
// indi_tolvane_telescope: the plug-in's second host. Offers the mount to every
// INDI client through INDI's telescope base class; every call reaches the mount
// through the plug-in, loaded as the stand-in host loads it.
#include <inditelescope.h>
#include <indiguiderinterface.h>
#include <inditimer.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "host/observing_site.h"
#include "indi/driver_settings.h"
#include "indi/plugin_session.h"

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

protected:
    bool Connect() override;
    bool Disconnect() override;
    bool ReadScopeStatus() override;
    bool updateLocation(double latitude, double longitude, double elevation) override;
    bool updateTime(ln_date* utc, double utcOffset) override;
    bool saveConfigItems(FILE* fp) override;

private:
    // ---- link (tolvane_telescope.cpp, link_recovery.cpp) ----
    bool linkUsable(const char* action);
    void noteFailedPoll();
    void loseLink();
    void scheduleRelink();
    void tryRelink();
    void readMountIdentity();
    void pushClientSiteAndClock();
    void showMountsSite();

    // ---- pointing (pointing_properties.cpp) ----
    bool handleEquatorialCoordinates(double values[], char* names[], int n);
    bool handleAbort();
    void followSlew();
    void endSlew();

    // ---- tracking (tracking_properties.cpp) ----
    bool handleTrackState(ISState* states, char* names[], int n);
    bool handleTrackMode(ISState* states, char* names[], int n);
    bool handleTrackRate(double values[], char* names[], int n);
    // The mode's rate; the plug-in starts tracking when the mount stands still.
    int applyTrackingMode(int mode);
    void readTracking();
    void followMountsRate(bool on, double raRate);

    // ---- park (park_properties.cpp) ----
    bool handlePark(ISState* states, char* names[], int n);
    void followPark();

    // ---- manual moves and guiding (motion_properties.cpp, guide_pulses.cpp) ----
    bool handleMotion(ISwitchVectorProperty& motion, const int directions[2], ISState* states,
                      char* names[], int n);
    IPState queueGuidePulse(int direction, uint32_t ms);
    // Starts the pulse at the front of the queue; false (logged) when refused.
    bool startGuidePulse();
    void endGuidePulse();
    void dropGuidePulses(IPState state);

    // ---- the Mount tab (mount_tab.cpp) ----
    void initMountTab();
    void defineMountTab(bool connected);
    bool handleMountTabSwitch(const char* name, ISState* states, char* names[], int n);
    bool handleMountTabNumber(const char* name, double values[], char* names[], int n);
    void readMountTab();
    void refreshSlewReadiness();

    // Refuses: Alert on the property, the reason in the log. Always true (handled).
    bool refuse(ISwitchVectorProperty& property, const std::string& reason);
    bool refuse(INumberVectorProperty& property, const std::string& reason);
    // The plug-in's last refusal after code, for the log.
    std::string refusalOf(int code) const;

    std::shared_ptr<DriverSettings> settings_ = std::make_shared<DriverSettings>();
    std::unique_ptr<PluginSession> session_;

    // What the client gave, kept for every new session.
    std::optional<host::ObservingSite> site_;
    std::optional<double> clockOffsetSeconds_;  // the client's clock minus ours
    std::optional<double> utcOffsetHours_;

    // ---- what the driver follows ----
    bool linkLost_ = false;
    int failedPolls_ = 0;
    int relinkAttempt_ = 0;
    INDI::Timer relinkTimer_;
    bool slewing_ = false;
    bool stopTrackingAfterSlew_ = false;
    bool parking_ = false;
    bool unparking_ = false;
    bool parked_ = false;
    int movingDirection_ = -1;  // a manual move in progress, or -1
    bool tracking_ = false;
    double customRaRate_ = 0.0;
    // The mount's rate code and tracking as last shown; code -1 before the first read.
    int shownRateCode_ = -1;
    bool shownTrackingOn_ = false;
    int pollsSinceReadiness_ = 0;

    struct GuidePulse {
        int direction;
        uint32_t ms;
    };
    std::deque<GuidePulse> guidePulses_;  // the front one runs when guideRunning_
    bool guideRunning_ = false;
    INDI::Timer guideTimer_;

    // ---- properties of our own ----
    IText PortT[1]{};
    ITextVectorProperty PortTP{};
    ISwitch AutoPushS[2]{};
    ISwitchVectorProperty AutoPushSP{};
    IText MountInfoT[2]{};
    ITextVectorProperty MountInfoTP{};

    ISwitch ZeroS[3]{};
    ISwitchVectorProperty ZeroSP{};
    ISwitch FlatsS[1]{};
    ISwitchVectorProperty FlatsSP{};
    INumber MountParkN[2]{};
    INumberVectorProperty MountParkNP{};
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
