// The driver's properties, their dispatch, connecting, the client's site and clock.
#include "indi/tolvane_telescope.h"

#include <libnova/julian_day.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "indi/property_checks.h"
#include "tolvane/x2/motion_values.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::indi {
namespace {

constexpr char DeviceName[] = "Tolvane";
constexpr char MountTab[] = "Mount";
constexpr int PollingPeriodMs = 500;
constexpr int PortTimeoutSeconds = 60;
constexpr double UnixEpochJulianDate = 2440587.5;
constexpr double SecondsPerDay = 86400.0;

bool named(const char* name, const char* wanted) { return std::strcmp(name, wanted) == 0; }

}  // namespace

TolvaneTelescope::TolvaneTelescope() {
    setVersion(TOLVANE_VERSION_MAJOR, TOLVANE_VERSION_MINOR);
    // The plug-in opens the port itself, through the stand-in host's serial service.
    setTelescopeConnection(CONNECTION_NONE);
    relinkTimer_.setSingleShot(true);
    relinkTimer_.callOnTimeout([this] { tryRelink(); });
    guideTimer_.setSingleShot(true);
    guideTimer_.callOnTimeout([this] { endGuidePulse(); });
}

TolvaneTelescope::~TolvaneTelescope() {
    if (session_ != nullptr) session_->driver().closeLink();
    // INDI allocates a text's value with realloc and leaves it to the driver.
    for (IText* text : {&PortT[0], &MountInfoT[0], &MountInfoT[1]}) std::free(text->text);
}

const char* TolvaneTelescope::getDefaultName() { return DeviceName; }

bool TolvaneTelescope::initProperties() {
    INDI::Telescope::initProperties();
    SetTelescopeCapability(TELESCOPE_CAN_GOTO | TELESCOPE_CAN_SYNC | TELESCOPE_CAN_PARK |
                               TELESCOPE_CAN_ABORT | TELESCOPE_HAS_TIME | TELESCOPE_HAS_LOCATION |
                               TELESCOPE_HAS_PIER_SIDE | TELESCOPE_HAS_TRACK_MODE |
                               TELESCOPE_CAN_CONTROL_TRACK | TELESCOPE_HAS_TRACK_RATE,
                           JogRateCount);
    // The mount keeps its park position itself (the Mount tab sets it).
    SetParkDataType(PARK_NONE);
    for (int mode = 0; mode < TrackingModeCount; ++mode)
        AddTrackMode(TrackingModes[mode].name, TrackingModes[mode].label, mode == 0);
    customRaRate_ = TrackRateN[AXIS_RA].value;

    // The seven speeds as the plug-in names them.
    std::string problem;
    if (auto names = PluginSession::create(getDeviceName(), settings_, problem)) {
        LOGF_INFO("Using the plug-in %s", names->pluginPath().c_str());
        for (int index = 0; index < JogRateCount && index < SlewRateSP.nsp; ++index) {
            char name[MAXINDINAME] = {};
            int size = static_cast<int>(sizeof name) - 1;
            int rate = index;
            if (names->moves().rateNameFromIndexOpenLoopMove(rate, name, size) != result::Ok)
                continue;
            std::snprintf(SlewRateS[index].name, sizeof SlewRateS[index].name, "%s", name);
            std::snprintf(SlewRateS[index].label, sizeof SlewRateS[index].label, "%s", name);
        }
    } else {
        LOGF_ERROR("%s", problem.c_str());
    }
    IUResetSwitch(&SlewRateSP);
    SlewRateS[0].s = ISS_ON;  // 1x: the guide speed

    initGuiderProperties(getDeviceName(), GUIDE_TAB);
    setDriverInterface(getDriverInterface() | GUIDER_INTERFACE);

    IUFillText(&PortT[0], "PORT", "Port", "/dev/ttyUSB0");
    IUFillTextVector(&PortTP, PortT, 1, getDeviceName(), "DEVICE_PORT", "Ports", CONNECTION_TAB,
                     IP_RW, PortTimeoutSeconds, IPS_IDLE);
    IUFillSwitch(&AutoPushS[0], "PUSH_AT_CONNECT", "Push at connect", ISS_OFF);
    IUFillSwitch(&AutoPushS[1], "KEEP_MOUNTS", "Keep the mount's", ISS_ON);
    IUFillSwitchVector(&AutoPushSP, AutoPushS, 2, getDeviceName(), "TOLVANE_TIME_SITE_AT_CONNECT",
                       "Time and site", OPTIONS_TAB, IP_RW, ISR_1OFMANY, 0, IPS_IDLE);
    IUFillText(&MountInfoT[0], "MODEL", "Model", "");
    IUFillText(&MountInfoT[1], "FIRMWARE", "Firmware", "");
    IUFillTextVector(&MountInfoTP, MountInfoT, 2, getDeviceName(), "MOUNT_INFO", "Mount", INFO_TAB,
                     IP_RO, 0, IPS_IDLE);
    initMountTab();

    addDebugControl();
    addConfigurationControl();
    addPollPeriodControl();
    setDefaultPollingPeriod(PollingPeriodMs);
    return true;
}

void TolvaneTelescope::ISGetProperties(const char* dev) {
    INDI::Telescope::ISGetProperties(dev);
    defineProperty(&PortTP);
    defineProperty(&AutoPushSP);
    loadConfig(true, PortTP.name);
    loadConfig(true, AutoPushSP.name);
}

bool TolvaneTelescope::updateProperties() {
    INDI::Telescope::updateProperties();
    if (isConnected()) {
        defineProperty(&GuideNSNP);
        defineProperty(&GuideWENP);
        defineProperty(&MountInfoTP);
    } else {
        deleteProperty(GuideNSNP.name);
        deleteProperty(GuideWENP.name);
        deleteProperty(MountInfoTP.name);
    }
    defineMountTab(isConnected());
    return true;
}

bool TolvaneTelescope::ISNewText(const char* dev, const char* name, char* texts[], char* names[],
                                 int n) {
    if (dev != nullptr && named(dev, getDeviceName()) && named(name, PortTP.name)) {
        if (IUUpdateText(&PortTP, texts, names, n) != 0) {
            PortTP.s = IPS_ALERT;
            IDSetText(&PortTP, nullptr);
            return true;
        }
        PortTP.s = IPS_OK;
        IDSetText(&PortTP, isConnected() ? "The new port is used at the next connection" : nullptr);
        return true;
    }
    return INDI::Telescope::ISNewText(dev, name, texts, names, n);
}

bool TolvaneTelescope::ISNewNumber(const char* dev, const char* name, double values[],
                                   char* names[], int n) {
    if (dev == nullptr || !named(dev, getDeviceName()))
        return INDI::Telescope::ISNewNumber(dev, name, values, names, n);
    if (named(name, EqNP.name)) return handleEquatorialCoordinates(values, names, n);
    if (named(name, TrackRateNP.name)) return handleTrackRate(values, names, n);
    if (named(name, GuideNSNP.name) || named(name, GuideWENP.name)) {
        processGuiderProperties(name, values, names, n);
        return true;
    }
    if (handleMountTabNumber(name, values, names, n)) return true;
    return INDI::Telescope::ISNewNumber(dev, name, values, names, n);
}

bool TolvaneTelescope::ISNewSwitch(const char* dev, const char* name, ISState* states,
                                   char* names[], int n) {
    if (dev == nullptr || !named(dev, getDeviceName()))
        return INDI::Telescope::ISNewSwitch(dev, name, states, names, n);
    static constexpr int NorthSouth[2] = {move_direction::North, move_direction::South};
    // INDI lists west first.
    static constexpr int WestEast[2] = {move_direction::West, move_direction::East};
    if (named(name, AbortSP.name)) return handleAbort();
    if (named(name, ParkSP.name)) return handlePark(states, names, n);
    if (named(name, TrackStateSP.name)) return handleTrackState(states, names, n);
    if (named(name, TrackModeSP.name)) return handleTrackMode(states, names, n);
    if (named(name, MovementNSSP.name))
        return handleMotion(MovementNSSP, NorthSouth, states, names, n);
    if (named(name, MovementWESP.name))
        return handleMotion(MovementWESP, WestEast, states, names, n);
    if (named(name, AutoPushSP.name)) {
        if (IUUpdateSwitch(&AutoPushSP, states, names, n) != 0)
            return refuse(AutoPushSP, "unknown choice");
        AutoPushSP.s = IPS_OK;
        std::lock_guard<std::mutex> lock(settings_->mutex);
        settings_->pushClockAndSiteAtLink = AutoPushS[0].s == ISS_ON;
        IDSetSwitch(&AutoPushSP, nullptr);
        return true;
    }
    if (handleMountTabSwitch(name, states, names, n)) return true;
    // The base class must not rename the plug-in's speeds; it only keeps the choice.
    return INDI::Telescope::ISNewSwitch(dev, name, states, names, n);
}

bool TolvaneTelescope::saveConfigItems(FILE* fp) {
    INDI::Telescope::saveConfigItems(fp);
    IUSaveConfigText(fp, &PortTP);
    IUSaveConfigSwitch(fp, &AutoPushSP);
    return true;
}

bool TolvaneTelescope::Connect() {
    {
        std::lock_guard<std::mutex> lock(settings_->mutex);
        settings_->portName = PortT[0].text != nullptr ? PortT[0].text : "";
    }
    std::string problem;
    session_ = PluginSession::create(getDeviceName(), settings_, problem);
    if (session_ == nullptr) {
        LOGF_ERROR("Cannot load the plug-in: %s", problem.c_str());
        return false;
    }
    pushClientSiteAndClock();
    LOGF_INFO("Connecting on %s (about 2 s when the mount answers only at 9600 baud)",
              PortT[0].text);
    const int opened = session_->driver().openLink();
    if (opened != result::Ok) {
        const std::string port = session_->portProblem();
        LOGF_ERROR("The mount did not link on %s: %s%s%s", PortT[0].text, refusalOf(opened).c_str(),
                   port.empty() ? "" : "; ", port.c_str());
        session_.reset();
        return false;
    }
    linkLost_ = false;
    failedPolls_ = 0;
    slewing_ = parking_ = unparking_ = false;
    movingDirection_ = -1;
    readMountIdentity();
    showMountsSite();
    shownRateCode_ = -1;
    readTracking();
    parked_ = session_->park().queryParked();
    LOGF_INFO("Linked to %s (firmware %s)%s", MountInfoT[0].text, MountInfoT[1].text,
              parked_ ? "; the mount is parked" : "");
    SetTimer(getCurrentPollingPeriod());
    return true;
}

bool TolvaneTelescope::Disconnect() {
    relinkTimer_.stop();
    guideTimer_.stop();
    guidePulses_.clear();
    guideRunning_ = false;
    if (session_ != nullptr) session_->driver().closeLink();
    session_.reset();
    linkLost_ = false;
    return true;
}

void TolvaneTelescope::readMountIdentity() {
    HardwareInfoInterface& hardware = session_->hardware();
    IUSaveText(&MountInfoT[0], textOf(&HardwareInfoInterface::reportModel, hardware).c_str());
    IUSaveText(&MountInfoT[1], textOf(&HardwareInfoInterface::reportFirmware, hardware).c_str());
    MountInfoTP.s = IPS_OK;
    IDSetText(&MountInfoTP, nullptr);
}

// The facade the plug-in reads is the client's view of the site and the clock.
void TolvaneTelescope::pushClientSiteAndClock() {
    if (session_ == nullptr) return;
    host::SkyFacade& facade = session_->facade();
    if (site_) facade.setSite(*site_);
    if (clockOffsetSeconds_) {
        const auto offset = std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::duration<double>(*clockOffsetSeconds_));
        facade.setWallClock([offset] { return std::chrono::system_clock::now() + offset; });
    }
    if (utcOffsetHours_) {
        // INDI's offset already holds daylight saving: the mount gets it whole.
        facade.overrideTimeZone(*utcOffsetHours_);
        facade.overrideDaylightSaving(false);
    }
}

// The site the mount holds, read at link, unless the client gave one.
void TolvaneTelescope::showMountsSite() {
    double latitude = 0.0;
    double eastLongitude = 0.0;
    if (site_ || session_->mountStatus().reportMountSite(latitude, eastLongitude) != result::Ok)
        return;
    m_Location.latitude = latitude;
    m_Location.longitude = eastLongitude < 0.0 ? eastLongitude + 360.0 : eastLongitude;
    LocationN[LOCATION_LATITUDE].value = m_Location.latitude;
    LocationN[LOCATION_LONGITUDE].value = m_Location.longitude;
    LocationNP.s = IPS_OK;
    IDSetNumber(&LocationNP, nullptr);
}

bool TolvaneTelescope::updateLocation(double latitude, double longitude, double elevation) {
    (void)elevation;  // the mount keeps no elevation
    host::ObservingSite site{latitude, longitude > 180.0 ? longitude - 360.0 : longitude};
    const std::string problem = host::siteProblem(site);
    if (!problem.empty()) {
        LOGF_ERROR("Site refused: %s", problem.c_str());
        return false;
    }
    site_ = site;
    if (!isConnected() || session_ == nullptr) return true;
    pushClientSiteAndClock();
    if (!linkUsable("set the site")) return false;
    const int pushed = session_->push().pushSiteNow();
    if (pushed != result::Ok) {
        LOGF_ERROR("The mount did not take the site: %s", refusalOf(pushed).c_str());
        return false;
    }
    LOGF_INFO("Site sent to the mount: latitude %.6f, longitude %.6f east", site.latitude,
              site.eastLongitude);
    refreshSlewReadiness();
    return true;
}

bool TolvaneTelescope::updateTime(ln_date* utc, double utcOffset) {
    if (utc == nullptr || !std::isfinite(utcOffset)) return false;
    const double clientUnixSeconds = (ln_get_julian_day(utc) - UnixEpochJulianDate) * SecondsPerDay;
    const double ourUnixSeconds =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    clockOffsetSeconds_ = clientUnixSeconds - ourUnixSeconds;
    utcOffsetHours_ = utcOffset;
    if (!isConnected() || session_ == nullptr) return true;
    pushClientSiteAndClock();
    if (!linkUsable("set the time")) return false;
    const int pushed = session_->push().pushClockNow();
    if (pushed != result::Ok) {
        LOGF_ERROR("The mount did not take the time: %s", refusalOf(pushed).c_str());
        return false;
    }
    LOGF_INFO("Time sent to the mount, UTC offset %+.2f h", utcOffset);
    refreshSlewReadiness();
    return true;
}

bool TolvaneTelescope::refuse(ISwitchVectorProperty& property, const std::string& reason) {
    property.s = IPS_ALERT;
    IDSetSwitch(&property, nullptr);
    LOGF_ERROR("%s: %s", property.label, reason.c_str());
    return true;
}

bool TolvaneTelescope::refuse(INumberVectorProperty& property, const std::string& reason) {
    property.s = IPS_ALERT;
    IDSetNumber(&property, nullptr);
    LOGF_ERROR("%s: %s", property.label, reason.c_str());
    return true;
}

std::string TolvaneTelescope::refusalOf(int code) const {
    if (session_ != nullptr && session_->refusals().lastRefusalCode() != result::Ok &&
        (code == result::CommandFailed || code == session_->refusals().lastRefusalCode()))
        return session_->lastRefusal();
    char text[64];
    std::snprintf(text, sizeof text, "error %d", code);
    return text;
}

}  // namespace tolvane::indi
