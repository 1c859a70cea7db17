// The driver's properties, the door every message passes, connecting, the
// client's site and clock.
#include "indi/tolvane_telescope.h"

#include <libnova/julian_day.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/sky_time.h"
#include "indi/indi_log.h"
#include "indi/message_guard.h"
#include "indi/property_checks.h"
#include "tolvane/x2/motion_values.h"
#include "tolvane/x2/result_codes.h"
#include "tolvane/x2/utc_offset_limits.h"

namespace tolvane::indi {
namespace {

constexpr char DeviceName[] = "Tolvane";
constexpr int PollingPeriodMs = 500;
constexpr int PortTimeoutSeconds = 60;
constexpr double MinutesPerHour = 60.0;
// PARK_CURRENT only: the mount keeps its park position, not INDI's file, and knows no default.
constexpr int ParkOptionsHonoured = 1;

// A null name matches nothing, so a null entry in a client's name array can be compared without a
// check first; wanted itself must not be null.
bool named(const char* name, const char* wanted) {
    return name != nullptr && std::strcmp(name, wanted) == 0;
}

}  // namespace

TolvaneTelescope::TolvaneTelescope() {
    setVersion(TOLVANE_VERSION_MAJOR, TOLVANE_VERSION_MINOR);
    // The plug-in opens the port itself, through the stand-in host's serial service.
    setTelescopeConnection(CONNECTION_NONE);
    // Each timer fires once per start, so another re-link attempt or pulse has to start it again.
    // The callbacks hold a bare this, which works because the timers are members and end with the
    // object.
    relinkTimer_.setSingleShot(true);
    relinkTimer_.callOnTimeout([this] { tryRelink(); });
    for (int axis = 0; axis < 2; ++axis) {
        pulseTimer_[axis].setSingleShot(true);
        // The axis is captured by value: both callbacks outlive the loop, and each must end the
        // pulse of its own axis.
        pulseTimer_[axis].callOnTimeout([this, axis] { endGuidePulse(axis); });
    }
}

TolvaneTelescope::~TolvaneTelescope() {
    // Stopping comes first, while the session, the mount and the settings are still whole; members
    // are destroyed only after this body has run.
    stopAndClose("the driver ends");
    // INDI allocates a text's value with realloc and leaves it to the driver.
    for (IText* text : {&PortT[0], &MountInfoT[0], &MountInfoT[1]}) std::free(text->text);
}

const char* TolvaneTelescope::getDefaultName() { return DeviceName; }

// The base class builds its properties first, then this adds to them or overwrites their elements.
// The plug-in is loaded here just long enough to ask for names and the guide rate. If that load
// fails, the error is logged and the driver still starts, with the base's slew rate names and a
// guide rate of 0.
bool TolvaneTelescope::initProperties() {
    INDI::Telescope::initProperties();
    SetTelescopeCapability(TELESCOPE_CAN_GOTO | TELESCOPE_CAN_SYNC | TELESCOPE_CAN_PARK |
                               TELESCOPE_CAN_ABORT | TELESCOPE_HAS_TIME | TELESCOPE_HAS_LOCATION |
                               TELESCOPE_HAS_PIER_SIDE | TELESCOPE_HAS_TRACK_MODE |
                               TELESCOPE_CAN_CONTROL_TRACK | TELESCOPE_HAS_TRACK_RATE,
                           JogRateCount);
    // The park properties edit the position stored in the mount, in degrees.
    SetParkDataType(PARK_AZ_ALT);
    ParkOptionSP.nsp = ParkOptionsHonoured;
    // Modes are added in table order, so index i of TrackModeS is entry i of TrackingModes.
    // ISNewSwitch relies on this match when it looks for the custom mode. The first entry,
    // sidereal, starts switched on.
    for (int mode = 0; mode < TrackingModeCount; ++mode)
        AddTrackMode(TrackingModes[mode].name, TrackingModes[mode].label, mode == 0);

    // The seven speeds as the plug-in names them, and its guide speed.
    double guideRate = 0.0;
    std::string problem;
    // This session is local to the if statement and is released at its end; Connect loads a new
    // one for the link.
    if (auto names = loadPlugin(problem)) {
        LOGF_INFO("Using the plug-in %s", names->pluginPath().c_str());
        // Both limits matter: the plug-in names JogRateCount speeds, while the elements that exist
        // are those the base class allocated, counted by nsp.
        for (int index = 0; index < JogRateCount && index < SlewRateSP.nsp; ++index) {
            char name[MAXINDINAME] = {};
            // One byte less than the buffer is offered, so a name that fills the whole size still
            // ends in the zero the array was initialised with.
            int size = static_cast<int>(sizeof name) - 1;
            int rate = index;
            // A speed without a name keeps the label the base class gave it, and the loop goes on
            // to the next one.
            if (names->moves().rateNameFromIndexOpenLoopMove(rate, name, size) != result::Ok)
                continue;
            std::snprintf(SlewRateS[index].name, sizeof SlewRateS[index].name, "%s", name);
            std::snprintf(SlewRateS[index].label, sizeof SlewRateS[index].label, "%s", name);
        }
        names->guiding().reportGuideRate(guideRate);
    } else {
        LOGF_ERROR("%s", problem.c_str());
    }
    // Everything is switched off before the first element goes on, so exactly one speed is
    // selected whatever the base class chose as its default.
    IUResetSwitch(&SlewRateSP);
    SlewRateS[0].s = ISS_ON;  // 1x: the guide speed

    // This fills GuideNSNP and GuideWENP, which updateProperties defines at connect and
    // ISNewNumber recognises by address.
    initGuiderProperties(getDeviceName(), GUIDE_TAB);
    setDriverInterface(getDriverInterface() | GUIDER_INTERFACE);
    // The guide moves' one speed: shown, not chosen.
    IUFillNumber(&GuideRateN[0], "GUIDE_RATE_WE", "W/E Rate", "%.2f", 0, 1, 0.1, guideRate);
    IUFillNumber(&GuideRateN[1], "GUIDE_RATE_NS", "N/S Rate", "%.2f", 0, 1, 0.1, guideRate);
    IUFillNumberVector(&GuideRateNP, GuideRateN, 2, getDeviceName(), "GUIDE_RATE", "Guiding Rate",
                       MOTION_TAB, IP_RO, 0, IPS_IDLE);

    IUFillText(&PortT[0], "PORT", "Port", "/dev/ttyUSB0");
    IUFillTextVector(&PortTP, PortT, 1, getDeviceName(), "DEVICE_PORT", "Ports", CONNECTION_TAB,
                     IP_RW, PortTimeoutSeconds, IPS_IDLE);
    // The order counts: ISNewSwitch reads element 0 as the choice to push. With element 1 on at
    // the start, the mount's own time and site stay in place until a client or the saved file
    // chooses otherwise.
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

// Every client's getProperties lands here; the configuration is read at the first only.
void TolvaneTelescope::ISGetProperties(const char* dev) {
    // The base class reads the saved file for these two at every client's getProperties:
    // what a client chose since stands.
    std::string activeDevices[2];
    // The texts are copied, not pointed to, because the base call below can replace the buffers
    // they live in.
    for (int i = 0; i < 2; ++i)
        activeDevices[i] = ActiveDeviceT[i].text != nullptr ? ActiveDeviceT[i].text : "";
    const int domePolicy = IUFindOnSwitchIndex(&DomePolicySP);
    INDI::Telescope::ISGetProperties(dev);
    // At the first call the saved values are meant to win, so nothing is put back. From the second
    // call on, the values noted above replace what the base class has just read.
    if (configLoaded_) keepClientChoices(activeDevices, domePolicy);
    defineProperty(&PortTP);
    defineProperty(&AutoPushSP);
    if (configLoaded_) return;
    configLoaded_ = true;
    // Loading sends the saved values through ISNewText and ISNewSwitch, which look the property up
    // by name and drop the message when it is not found. The properties therefore have to be
    // defined before they are loaded.
    loadConfig(true, PortTP.name);
    loadConfig(true, AutoPushSP.name);
}

// Puts the noted choices back through the base class's own message handlers, so that it acts on
// them as on a client's message. Calling the base directly also skips this driver's overrides, and
// with them another save of the same choice.
void TolvaneTelescope::keepClientChoices(const std::string (&activeDevices)[2], int domePolicy) {
    bool devicesChanged = false;
    char* texts[2];
    char* names[2];
    for (int i = 0; i < 2; ++i) {
        const char* now = ActiveDeviceT[i].text != nullptr ? ActiveDeviceT[i].text : "";
        devicesChanged = devicesChanged || activeDevices[i] != now;
        // The handler's signature wants char*, hence the cast; the strings belong to
        // ISGetProperties and outlive this call.
        texts[i] = const_cast<char*>(activeDevices[i].c_str());
        names[i] = ActiveDeviceT[i].name;
    }
    if (devicesChanged)
        INDI::Telescope::ISNewText(getDeviceName(), ActiveDeviceTP.name, texts, names, 2);
    // A policy of -1 means that no element was on beforehand, so there is nothing to restore.
    // Otherwise one element is switched on: with 1 noted and 0 read from the file, the states sent
    // are off, on.
    if (domePolicy >= 0 && IUFindOnSwitchIndex(&DomePolicySP) != domePolicy) {
        ISState states[2] = {ISS_OFF, ISS_OFF};
        states[domePolicy] = ISS_ON;
        char* switchNames[2] = {DomePolicyS[0].name, DomePolicyS[1].name};
        INDI::Telescope::ISNewSwitch(getDeviceName(), DomePolicySP.name, states, switchNames, 2);
    }
}

// Runs after the connection changes in either direction. On connect the saved tracking choice is
// read, then restored, and last the mount's latest poll is shown, so the display ends on what the
// mount reports.
bool TolvaneTelescope::updateProperties() {
    INDI::Telescope::updateProperties();
    if (isConnected()) {
        defineProperty(&GuideNSNP);
        defineProperty(&GuideWENP);
        defineProperty(&GuideRateNP);
        defineProperty(&MountInfoTP);
        // The tracking properties exist from now on: their saved values are read once.
        if (!trackingConfigLoaded_) {
            trackingConfigLoaded_ = true;
            // The loads below come back through ISNewSwitch and ISNewNumber. While this flag is
            // set, ISNewSwitch does not call showMountsMode, which would replace the saved mode
            // with the mount's before restoreSavedTracking has used it.
            loadingTrackingConfig_ = true;
            loadConfig(true, TrackModeSP.name);
            loadConfig(true, TrackRateNP.name);
            loadingTrackingConfig_ = false;
        }
        restoreSavedTracking();
        if (mount_ != nullptr) readTracking(mount_->lastPoll());
    } else {
        deleteProperty(GuideNSNP.name);
        deleteProperty(GuideWENP.name);
        deleteProperty(GuideRateNP.name);
        deleteProperty(MountInfoTP.name);
    }
    defineMountTab(isConnected());
    return true;
}

// A message passes the device name, the property lookup and the check of its elements before
// anything changes. False means that the message is not for this driver or names no known
// property; a refused message returns true, since it has been answered.
bool TolvaneTelescope::ISNewText(const char* dev, const char* name, char* texts[], char* names[],
                                 int n) {
    if (!named(dev, getDeviceName()) || name == nullptr) return false;
    ITextVectorProperty* vector = getProperty(name, INDI_TEXT).getText();
    // The clock is kept for the next connection.
    if (vector == nullptr && named(name, TimeTP.name)) vector = &TimeTP;
    if (vector == nullptr) return false;
    const std::string problem =
        textMessageProblem(*vector, texts, names, n, needsEveryElement(name));
    if (!problem.empty()) return refuse(*vector, problem);
    if (vector == &TimeTP) {
        const std::string timeProblem = timeMessageProblem(texts, names, n);
        if (!timeProblem.empty()) return refuse(TimeTP, timeProblem);
    }
    if (named(name, PortTP.name)) {
        // The port is only stored here. Connect copies it into the settings, so an open link stays
        // on its old port. The saved port arrives by this path too.
        IUUpdateText(&PortTP, texts, names, n);
        PortTP.s = IPS_OK;
        IDSetText(&PortTP, isConnected() ? "The new port is used at the next connection" : nullptr);
        return true;
    }
    const bool handled = INDI::Telescope::ISNewText(dev, name, texts, names, n);
    if (handled && vector == &ActiveDeviceTP) keepForNextClients(ActiveDeviceTP.name);
    return handled;
}

// The base class shows a new client these two as saved: the choice is saved as made,
// so that every client sees it from its first message on.
void TolvaneTelescope::keepForNextClients(const char* property) {
    // The base call in the first ISGetProperties runs before configLoaded_ is set, so a value
    // arriving from the saved file during that call is not written back to it.
    if (configLoaded_) saveConfig(true, property);
}

// Guide pulses, coordinates and tracking rates each need a check of their own before they are
// passed on. What remains is offered to the Mount tab, then to the base class.
bool TolvaneTelescope::ISNewNumber(const char* dev, const char* name, double values[],
                                   char* names[], int n) {
    if (!named(dev, getDeviceName()) || name == nullptr) return false;
    INumberVectorProperty* vector = getProperty(name, INDI_NUMBER).getNumber();
    // The site is kept for the next connection.
    if (vector == nullptr && named(name, LocationNP.name)) vector = &LocationNP;
    if (vector == nullptr) return false;
    const std::string problem =
        numberMessageProblem(*vector, values, names, n, needsEveryElement(name));
    if (!problem.empty()) return refuse(*vector, problem);

    if (vector == &GuideNSNP || vector == &GuideWENP) {
        // Both directions every time: an element left out is no pulse, not the last one.
        double pulse[2] = {0.0, 0.0};
        char* pulseNames[2] = {vector->np[0].name, vector->np[1].name};
        // Any name other than the first element's counts as the second, so this relies on the
        // names having been checked above. A message with only the second element at 200 gives a
        // pulse of 0 and 200.
        for (int i = 0; i < n; ++i) pulse[named(names[i], pulseNames[0]) ? 0 : 1] = values[i];
        // Each property covers one axis, and its two elements are opposite directions, so two
        // non-zero values would contradict each other.
        if (pulse[0] != 0.0 && pulse[1] != 0.0)
            return refuse(*vector, "one direction of an axis at a time");
        processGuiderProperties(name, pulse, pulseNames, 2);
        return true;
    }
    if (vector == &EqNP) {
        // The same coordinates mean a goto or a sync depending on the switch that is on in
        // CoordSP. The two are different motions to the mount, so the check has to know which one
        // is asked for; with no switch on, it is judged as a goto.
        const ISwitch* action = IUFindOnSwitch(&CoordSP);
        const bool sync = action != nullptr && named(action->name, "SYNC");
        const std::string refusal =
            doorProblem(sync ? host::MotionKind::Sync : host::MotionKind::Goto);
        if (!refusal.empty()) return refuse(EqNP, refusal);
        // The values are changed in a copy, so the caller's array stays as the client sent it.
        std::vector<double> taken(values, values + n);
        for (int i = 0; i < n; ++i)
            // 24 h is the same hour as 0 h.
            if (named(names[i], EqN[AXIS_RA].name) && taken[i] == 24.0) taken[i] = 0.0;
        return INDI::Telescope::ISNewNumber(dev, name, taken.data(), names, n);
    }
    if (vector == &TrackRateNP) {
        // Starting from the rates now shown lets a message carry one element: the other keeps its
        // value, and the pair is checked together. Rates accepted here go to takeTrackRate and do
        // not pass through the base class's number handler.
        double rate[2] = {TrackRateN[AXIS_RA].value, TrackRateN[AXIS_DE].value};
        for (int i = 0; i < n; ++i)
            rate[named(names[i], TrackRateN[AXIS_RA].name) ? 0 : 1] = values[i];
        const std::string rateProblem = customRateProblem(rate[0], rate[1]);
        if (!rateProblem.empty()) return refuse(TrackRateNP, rateProblem);
        return takeTrackRate(rate[0], rate[1]);
    }
    if (handleMountTabNumber(name, values, names, n)) return true;
    return INDI::Telescope::ISNewNumber(dev, name, values, names, n);
}

// Refusals come before the base class sees the message, because it would act on it at once through
// the driver's verbs. Afterwards the tracking mode and an unpark are corrected to what the mount
// really does.
bool TolvaneTelescope::ISNewSwitch(const char* dev, const char* name, ISState* states,
                                   char* names[], int n) {
    if (!named(dev, getDeviceName()) || name == nullptr) return false;
    ISwitchVectorProperty* vector = getProperty(name, INDI_SWITCH).getSwitch();
    if (vector == nullptr) return false;
    const std::string problem = switchMessageProblem(*vector, states, names, n);
    if (!problem.empty()) return refuse(*vector, problem);
    if (vector == &AutoPushSP) {
        IUUpdateSwitch(&AutoPushSP, states, names, n);
        AutoPushSP.s = IPS_OK;
        // The plug-in's settings store is built over the same settings object, so the choice is
        // written under its mutex.
        std::lock_guard<std::mutex> lock(settings_->mutex);
        settings_->pushClockAndSiteAtLink = AutoPushS[0].s == ISS_ON;
        IDSetSwitch(&AutoPushSP, nullptr);
        return true;
    }
    // Looks at the incoming states, not at the property, whose switches still hold the previous
    // choice until the base class has handled the message.
    const auto turnsOn = [&](const ISwitch& element) {
        for (int i = 0; i < n; ++i)
            if (states[i] == ISS_ON && named(names[i], element.name)) return true;
        return false;
    };
    // What the mount cannot do parked: a move, or tracking.
    std::string refusal;
    // Only a message that switches a direction on is checked. One with every state off is a stop,
    // and it must get through whatever the mount is doing.
    if ((vector == &MovementNSSP || vector == &MovementWESP) &&
        std::find(states, states + n, ISS_ON) != states + n)
        refusal = doorProblem(host::MotionKind::Jog,
                              vector == &MovementNSSP ? host::DecAxis : host::RaAxis);
    else if (vector == &TrackStateSP && turnsOn(TrackStateS[TRACK_ON]))
        refusal = doorProblem(host::MotionKind::TrackingOn);
    if (!refusal.empty()) return refuse(*vector, refusal);
    if (handleMountTabSwitch(name, states, names, n)) return true;
    const bool handled = INDI::Telescope::ISNewSwitch(dev, name, states, names, n);
    if (handled && vector == &DomePolicySP) keepForNextClients(DomePolicySP.name);
    if (vector == &TrackModeSP) {
        modeChosen_ = true;
        // With the custom mode chosen, a rate set from now on goes to the mount.
        customChosen_ = false;
        for (int mode = 0; mode < TrackingModeCount; ++mode)
            if (TrackingModes[mode].kind == TrackingKind::Custom)
                customChosen_ = turnsOn(TrackModeS[mode]);
        // The mode shown is the rate the mount took, whatever was asked.
        if (isConnected() && !loadingTrackingConfig_) showMountsMode();
    }
    // The base class shows an unpark done at once; it ends when the mount says so.
    if (vector == &ParkSP && mount_ != nullptr && mount_->ledger().unpark) {
        ParkSP.s = IPS_BUSY;
        IDSetSwitch(&ParkSP, "Unparking");
    }
    return handled;
}

// Both properties saved here are read back by name in the first ISGetProperties; one added here
// needs a matching loadConfig call.
bool TolvaneTelescope::saveConfigItems(FILE* fp) {
    INDI::Telescope::saveConfigItems(fp);
    IUSaveConfigText(fp, &PortTP);
    IUSaveConfigSwitch(fp, &AutoPushSP);
    return true;
}

// The order matters: port name into the settings, plug-in loaded, client's site and clock into its
// facade, stops owed from before handed over, and only then the link opened. The mount is read
// after that, and polling starts last, so a failed connection leaves no timer running.
bool TolvaneTelescope::Connect() {
    {
        // The inner block releases the mutex before the plug-in is loaded over the same settings;
        // std::mutex cannot be locked twice by one thread.
        std::lock_guard<std::mutex> lock(settings_->mutex);
        settings_->portName = PortT[0].text != nullptr ? PortT[0].text : "";
    }
    std::string problem;
    session_ = loadPlugin(problem);
    if (session_ == nullptr) {
        LOGF_ERROR("Cannot load the plug-in: %s", problem.c_str());
        return false;
    }
    pushClientSiteAndClock();
    LOGF_INFO("Connecting on %s (about 2 s when the mount answers only at 9600 baud)",
              PortT[0].text);
    mount_ = std::make_unique<host::MountHost>(*session_);
    // Handed over before the link opens, so that stops the last session could not send go out as
    // soon as the mount can be reached; stoppedAtLink then tells which.
    mount_->inheritOwedStops(owedStops_);
    const int opened = mount_->openLink();
    if (opened != result::Ok) {
        // Both explanations have to be fetched now: the port's comes from session_ and the
        // refusal's from mount_, and both are released below.
        const std::string port = session_->portProblem();
        const std::string why = refusalOf(opened);
        // The sentence names the port where it matters ("no mount answered … on PORT").
        LOGF_ERROR("The mount did not link: %s%s%s", why.c_str(),
                   port.empty() || why == port ? "" : "; ",
                   why == port ? "" : port.c_str());
        // The ledger lives in mount_, so it is copied out before the reset; a later connection
        // attempt then still knows what to stop. mount_ goes before session_ because it was built
        // on a reference to it.
        owedStops_ = mount_->owedStops();
        mount_.reset();
        session_.reset();
        return false;
    }
    // The new session has taken the debts over. Clearing them keeps the next connection from
    // inheriting the same stops again.
    owedStops_ = host::MotionLedger{};
    // What the last session could not stop ran on until now.
    if (!mount_->stoppedAtLink().empty())
        LOGF_INFO("Owed from before: %s", mount_->stoppedAtLink().c_str());
    // The identity is read before the log line below, which prints it from MountInfoT.
    readMountIdentity();
    showMountsSite();
    readMountsMotion();
    shownRateCode_ = -1;
    readParkPosition();
    LOGF_INFO("Linked to %s (firmware %s)%s", MountInfoT[0].text, MountInfoT[1].text,
              isParked() ? "; the mount is parked" : "");
    SetTimer(getCurrentPollingPeriod());
    return true;
}

bool TolvaneTelescope::Disconnect() {
    stopAndClose("disconnecting");
    return true;
}

void TolvaneTelescope::readMountIdentity() {
    IUSaveText(&MountInfoT[0], mount_->identity().model.c_str());
    IUSaveText(&MountInfoT[1], mount_->identity().firmware.c_str());
    MountInfoTP.s = IPS_OK;
    IDSetText(&MountInfoTP, nullptr);
}

// The facade the plug-in reads is the client's view of the site and the clock.
void TolvaneTelescope::pushClientSiteAndClock() {
    if (session_ == nullptr) return;
    host::SkyFacade& facade = session_->facade();
    // Each value is passed on only if the client has given it; otherwise the facade keeps its own.
    if (site_) facade.setSite(*site_);
    if (clockOffsetSeconds_) {
        const auto offset = std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::duration<double>(*clockOffsetSeconds_));
        // The facade gets a function, not a fixed time: it adds the offset to the system clock at
        // each call, so the client's clock keeps running between messages.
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
    // A site from the client settles it before the mount is even asked; a failed read leaves the
    // property as it was.
    if (site_ || session_->mountStatus().reportMountSite(latitude, eastLongitude) != result::Ok)
        return;
    m_Location.latitude = latitude;
    // INDI counts longitude eastward from 0 to 360, while the mount reports west as negative:
    // -70.5 is shown as 289.5, and 10 stays 10. updateLocation converts the other way.
    m_Location.longitude = eastLongitude < 0.0 ? eastLongitude + 360.0 : eastLongitude;
    LocationN[LOCATION_LATITUDE].value = m_Location.latitude;
    LocationN[LOCATION_LONGITUDE].value = m_Location.longitude;
    LocationNP.s = IPS_OK;
    IDSetNumber(&LocationNP, nullptr);
}

bool TolvaneTelescope::updateLocation(double latitude, double longitude, double elevation) {
    (void)elevation;  // the mount keeps no elevation
    // Longitudes above 180 become negative: 289.5 turns into -70.5, while exactly 180 stays as it
    // is.
    host::ObservingSite site{latitude, longitude > 180.0 ? longitude - 360.0 : longitude};
    const std::string problem = host::siteProblem(site);
    if (!problem.empty()) {
        LOGF_ERROR("Site refused: %s", problem.c_str());
        return false;
    }
    // Without a connection the site is only remembered; Connect passes it to the facade before it
    // opens the link.
    if (!isConnected() || session_ == nullptr) {
        site_ = site;
        return true;
    }
    if (!linkUsable("set the site")) return false;
    const std::optional<host::ObservingSite> previous = site_;
    site_ = site;
    // pushSiteNow takes no site of its own, so the new one has to be in the facade before it is
    // called.
    pushClientSiteAndClock();
    const int pushed = session_->push().pushSiteNow();
    if (pushed != result::Ok) {
        LOGF_ERROR("The mount did not take the site: %s", refusalOf(pushed).c_str());
        site_ = previous;
        return false;
    }
    LOGF_INFO("Site sent to the mount: latitude %.6f, longitude %.6f east", site.latitude,
              site.eastLongitude);
    refreshSlewReadiness();
    return true;
}

bool TolvaneTelescope::updateTime(ln_date* utc, double utcOffset) {
    // NaN has to be caught here, because both range comparisons below are false for it and would
    // let it through.
    if (utc == nullptr || !std::isfinite(utcOffset)) return false;
    // The range check works in whole minutes: 5.75 h becomes 345. The offset stored further down
    // is the client's own value, not the rounded one.
    const double minutes = std::round(utcOffset * MinutesPerHour);
    if (minutes < UtcOffsetMinMinutes || minutes > UtcOffsetMaxMinutes) {
        LOGF_ERROR("Time refused: the mount takes UTC offsets from %+.0f to %+.0f h, not %+g h",
                   UtcOffsetMinMinutes / MinutesPerHour, UtcOffsetMaxMinutes / MinutesPerHour,
                   utcOffset);
        return false;
    }
    const auto clientNow = host::instantOfJulianDate(ln_get_julian_day(utc));
    // The clock is kept as a difference, so it does not go stale: a client 10 s ahead gives 10.0,
    // and that still holds at a connection an hour later.
    clockOffsetSeconds_ =
        std::chrono::duration<double>(clientNow - std::chrono::system_clock::now()).count();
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

// The property goes back to the client in Alert with the values it already had, since the message
// was not applied. The result is true so that a caller can return it directly, which ends the
// handling of that message.
bool TolvaneTelescope::refuse(ISwitchVectorProperty& property, const std::string& reason) {
    property.s = IPS_ALERT;
    IDSetSwitch(&property, nullptr);
    LOGF_ERROR("%s: %s", property.label, reason.c_str());
    return true;
}

// Same contract as the switch version; the overloads exist because each property type has its own
// IDSet function.
bool TolvaneTelescope::refuse(INumberVectorProperty& property, const std::string& reason) {
    property.s = IPS_ALERT;
    IDSetNumber(&property, nullptr);
    LOGF_ERROR("%s: %s", property.label, reason.c_str());
    return true;
}

bool TolvaneTelescope::refuse(ITextVectorProperty& property, const std::string& reason) {
    property.s = IPS_ALERT;
    IDSetText(&property, nullptr);
    LOGF_ERROR("%s: %s", property.label, reason.c_str());
    return true;
}

// Log lines of the plug-in go to this device's INDI log.
std::unique_ptr<host::PluginMount> TolvaneTelescope::loadPlugin(std::string& problem) const {
    // Every call creates a separate plug-in instance, but all are given the same settings_, so the
    // port and the push choice reach whichever one Connect uses.
    return host::PluginMount::create(std::make_unique<DriverSettingsStore>(settings_),
                                     std::make_unique<IndiLog>(getDeviceName()), problem);
}

std::string TolvaneTelescope::refusalOf(int code) const {
    // Without a mount session there is nothing to interpret the code, so the state of the link is
    // given as the reason instead.
    if (mount_ == nullptr) return linkProblem();
    return mount_->describe(code);
}

std::string TolvaneTelescope::doorProblem(host::MotionKind kind, int axis) const {
    // With no session the message is let through, and the base class answers it.
    if (mount_ == nullptr) return "";
    const int problem = mount_->motionProblem(kind, axis);
    // Only these two problems stop a message at this point. Any other one yields an empty string,
    // so the message goes on to the base class and the verb it calls.
    const bool baseWouldTakeIt =
        problem == host::motion_problem::Parked || problem == host::motion_problem::Unparking;
    return baseWouldTakeIt ? mount_->describe(problem) : "";
}

}  // namespace tolvane::indi
