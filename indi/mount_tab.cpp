// The "Mount" tab: the settings dialog's features, through the plug-in's own
// capabilities, and the status panel's verdict as lights.
#include <cmath>
#include <cstring>

#include "host/text_sink.h"
#include "indi/switch_choice.h"
#include "indi/tolvane_telescope.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::indi {
namespace {

constexpr char MountTab[] = "Mount";
// Positions in ZeroS. handleMountTabSwitch compares the chosen index with them, so a reordered
// fill needs the same change here.
constexpr int ZeroSearch = 0;
constexpr int ZeroGoto = 1;
constexpr int ZeroConfirm = 2;

bool named(const char* name, const INumberVectorProperty& property) {
    return std::strcmp(name, property.name) == 0;
}
bool named(const char* name, const ISwitchVectorProperty& property) {
    return std::strcmp(name, property.name) == 0;
}

// The new value of the vector's only element, or NaN when names hold another.
double onlyValue(const INumberVectorProperty& property, double values[], char* names[], int n) {
    // Starting at NaN makes an empty message fail the caller's wholeNumber test, just as a foreign
    // name does. If the element is named twice, the last value counts.
    double value = NAN;
    for (int i = 0; i < n; ++i) {
        if (std::strcmp(names[i], property.np[0].name) != 0) return NAN;
        value = values[i];
    }
    return value;
}

// The finite test is needed because infinity equals its own floor. 12.0 passes; 12.5 fails, its
// floor being 12.
bool wholeNumber(double value) { return std::isfinite(value) && value == std::floor(value); }

IPState lightOf(bool good) { return good ? IPS_OK : IPS_ALERT; }

}  // namespace

// Fills the vectors in memory; defineMountTab shows them to the client. The element order is a
// contract: the handlers and refreshSlewReadiness reach the elements by index.
void TolvaneTelescope::initMountTab() {
    const char* device = getDeviceName();
    IUFillSwitch(&ZeroS[ZeroSearch], "SEARCH", "Search mechanical zero", ISS_OFF);
    IUFillSwitch(&ZeroS[ZeroGoto], "GOTO", "Go to zero", ISS_OFF);
    IUFillSwitch(&ZeroS[ZeroConfirm], "CONFIRM", "Mount is at zero", ISS_OFF);
    // At-most-one rather than one-of-many, because these are commands: after one is taken the
    // vector goes back to all off.
    IUFillSwitchVector(&ZeroSP, ZeroS, 3, device, "TOLVANE_ZERO_POSITION", "Zero position",
                       MountTab, IP_RW, ISR_ATMOST1, 0, IPS_IDLE);
    IUFillSwitch(&FlatsS[0], "GOTO", "Point straight up", ISS_OFF);
    IUFillSwitchVector(&FlatsSP, FlatsS, 1, device, "TOLVANE_FLATS_POSITION", "Flats position",
                       MountTab, IP_RW, ISR_ATMOST1, 0, IPS_IDLE);
    // The minimum and maximum are enforced by handleMountTabNumber, which reads them from the
    // element, so a range changed here changes what is accepted.
    IUFillNumber(&AltitudeLimitN[0], "LIMIT", "Degrees", "%.0f", -89, 89, 1, 0);
    IUFillNumberVector(&AltitudeLimitNP, AltitudeLimitN, 1, device, "TOLVANE_ALTITUDE_LIMIT",
                       "Altitude limit", MountTab, IP_RW, 0, IPS_IDLE);
    // In the plug-in's order of treatments: 0 stop, 1 flip.
    IUFillSwitch(&MeridianS[0], "STOP", "Stop", ISS_OFF);
    IUFillSwitch(&MeridianS[1], "FLIP", "Flip", ISS_OFF);
    IUFillSwitchVector(&MeridianSP, MeridianS, 2, device, "TOLVANE_MERIDIAN_TREATMENT",
                       "At the meridian limit", MountTab, IP_RW, ISR_1OFMANY, 0, IPS_IDLE);
    IUFillNumber(&MeridianLimitN[0], "DEGREES", "Degrees past the meridian", "%.0f", 0, 99, 1, 0);
    IUFillNumberVector(&MeridianLimitNP, MeridianLimitN, 1, device, "TOLVANE_MERIDIAN_LIMIT",
                       "Meridian limit", MountTab, IP_RW, 0, IPS_IDLE);
    IUFillLight(&ReadinessL[0], "SITE", "Site", IPS_IDLE);
    IUFillLight(&ReadinessL[1], "UTC_OFFSET", "UTC offset", IPS_IDLE);
    IUFillLight(&ReadinessL[2], "DAYLIGHT_SAVING", "Daylight saving", IPS_IDLE);
    IUFillLight(&ReadinessL[3], "ZERO_POSITION", "Zero position", IPS_IDLE);
    // This label is also a key: refreshSlewReadiness compares the plug-in's verdict with it,
    // character for character. Rewording or translating it would turn the light to Alert on a good
    // verdict.
    IUFillLight(&ReadinessL[4], "GOOD_TO_SLEW", "Good to Slew", IPS_IDLE);
    IUFillLightVector(&ReadinessLP, ReadinessL, 5, device, "TOLVANE_SLEW_READINESS", "Status",
                      MountTab, IPS_IDLE);
}

// With connected true, session_ must already be set, since readMountTab uses it unchecked. The
// properties are defined before they are read because readMountTab sends updates, which a client
// can apply only to properties it knows.
void TolvaneTelescope::defineMountTab(bool connected) {
    ISwitchVectorProperty* switches[] = {&ZeroSP, &FlatsSP, &MeridianSP};
    INumberVectorProperty* numbers[] = {&AltitudeLimitNP, &MeridianLimitNP};
    if (!connected) {
        for (auto* property : switches) deleteProperty(property->name);
        for (auto* property : numbers) deleteProperty(property->name);
        deleteProperty(ReadinessLP.name);
        return;
    }
    defineProperty(&ReadinessLP);
    for (auto* property : switches) defineProperty(property);
    for (auto* property : numbers) defineProperty(property);
    readMountTab();
}

// Replaces the shown settings with what the plug-in reports. A report that fails leaves its
// property as it was and sends nothing, so an old value may remain on show.
void TolvaneTelescope::readMountTab() {
    MountFeaturesInterface& features = session_->features();
    int limit = 0;
    if (features.reportAltitudeLimit(limit) == result::Ok) {
        AltitudeLimitN[0].value = limit;
        AltitudeLimitNP.s = IPS_OK;
        IDSetNumber(&AltitudeLimitNP, nullptr);
    }
    int treatment = 0;
    int degrees = 0;
    if (features.reportMeridianTreatment(treatment, degrees) == result::Ok) {
        IUResetSwitch(&MeridianSP);
        // The treatment code doubles as the index. Any other code leaves both switches off, and
        // handleMountTabNumber then refuses a new meridian limit until one is chosen.
        if (treatment == 0 || treatment == 1) MeridianS[treatment].s = ISS_ON;
        MeridianSP.s = IPS_OK;
        IDSetSwitch(&MeridianSP, nullptr);
        MeridianLimitN[0].value = degrees;
        MeridianLimitNP.s = IPS_OK;
        IDSetNumber(&MeridianLimitNP, nullptr);
    }
    refreshSlewReadiness();
}

void TolvaneTelescope::refreshSlewReadiness() {
    // Reset before the early returns, so a failed or skipped check also waits a full round of
    // polls in ReadScopeStatus instead of being repeated at the next poll.
    pollsSinceReadiness_ = 0;
    if (session_ == nullptr || linkLost()) return;
    SlewReadiness readiness;
    host::TextSink verdict;
    // On a failed report the vector alone goes to Alert; the five lights keep their last states.
    if (session_->features().reportSlewReadiness(readiness, verdict) != result::Ok) {
        ReadinessLP.s = IPS_ALERT;
        IDSetLight(&ReadinessLP, nullptr);
        return;
    }
    const bool good = verdict.text() == ReadinessL[4].label;
    // Kept so that the verdict is sent as a message only when the last light changes.
    // ReadScopeStatus calls this regularly, and an unchanged verdict would otherwise fill the
    // client's log.
    const IPState previous = ReadinessL[4].s;
    ReadinessL[0].s = lightOf(readiness.siteValid);
    ReadinessL[1].s = lightOf(readiness.utcOffsetRead);
    ReadinessL[2].s = lightOf(readiness.daylightSavingRead);
    ReadinessL[3].s = lightOf(readiness.zeroPositionConfirmed);
    ReadinessL[4].s = lightOf(good);
    ReadinessLP.s = lightOf(good);
    if (ReadinessL[4].s != previous) IDSetLight(&ReadinessLP, "%s", verdict.text().c_str());
    else IDSetLight(&ReadinessLP, nullptr);
}

// Returns false for a name that is not one of the tab's three switch vectors. The message is
// checked first, then the link, and only then is anything asked of the mount.
bool TolvaneTelescope::handleMountTabSwitch(const char* name, ISState* states, char* names[],
                                            int n) {
    ISwitchVectorProperty* property = nullptr;
    for (ISwitchVectorProperty* candidate : {&ZeroSP, &FlatsSP, &MeridianSP})
        if (named(name, *candidate)) property = candidate;
    if (property == nullptr) return false;
    const SwitchChoice choice = switchChoice(*property, states, names, n);
    if (!choice.problem.empty()) return refuse(*property, choice.problem);
    // A message that switches nothing on is valid for an at-most-one vector but names no command,
    // and a negative index must not reach the element accesses below.
    if (choice.on < 0) return refuse(*property, "switch one element on");
    if (!linkUsable("reach the mount")) return refuse(*property, "no link to the mount");

    MountFeaturesInterface& features = session_->features();
    int outcome = result::Ok;
    if (property == &ZeroSP) {
        // Search and goto start motion and go through mount_, as does the flats position;
        // confirming moves nothing and goes straight to the plug-in.
        outcome = choice.on == ZeroSearch ? mount_->startZeroSearch()
                  : choice.on == ZeroGoto ? mount_->startZeroGoto()
                                          : features.confirmZeroPosition();
    } else if (property == &FlatsSP) {
        outcome = mount_->startFlats();
    } else {
        // The plug-in stores treatment and degrees in one call, so the limit on show goes along
        // with the new choice. With FLIP chosen and 5 on show, it gets (1, 5). The cast loses
        // nothing, as the element holds whole degrees.
        outcome =
            features.storeMeridianTreatment(choice.on, static_cast<int>(MeridianLimitN[0].value));
    }
    if (outcome != result::Ok) return refuse(*property, refusalOf(outcome));
    // Clears the command switches for the next press. The meridian treatment is a setting, so its
    // chosen element is switched on again.
    IUResetSwitch(property);
    if (property == &MeridianSP) MeridianS[choice.on].s = ISS_ON;
    property->s = IPS_OK;
    IDSetSwitch(property, "%s: done", property->sp[choice.on].label);
    // A command such as confirming the zero position can change the lights, so they are read now
    // rather than at the next regular check.
    refreshSlewReadiness();
    return true;
}

// Returns false for a name that is neither limit. Both limits share the checks and differ in the
// call that stores them.
bool TolvaneTelescope::handleMountTabNumber(const char* name, double values[], char* names[],
                                            int n) {
    if (named(name, AltitudeLimitNP) || named(name, MeridianLimitNP)) {
        INumberVectorProperty& property =
            named(name, AltitudeLimitNP) ? AltitudeLimitNP : MeridianLimitNP;
        const double value = onlyValue(property, values, names, n);
        // The NaN from onlyValue, for a wrong or absent element, is caught here too. For the
        // altitude limit 45 passes, 45.5 is not whole, and 90 is above the maximum of 89.
        if (!wholeNumber(value) || value < property.np[0].min || value > property.np[0].max)
            return refuse(property, "takes whole degrees within the property's range");
        if (!linkUsable("set the limit")) return refuse(property, "no link to the mount");
        int outcome = result::Ok;
        if (&property == &AltitudeLimitNP) {
            outcome = session_->features().storeAltitudeLimit(static_cast<int>(value));
        } else {
            // The counterpart of the switch handler: the treatment on show is stored again with
            // the new degrees. No switch on gives -1, which is no treatment code.
            const int treatment = IUFindOnSwitchIndex(&MeridianSP);
            if (treatment < 0) return refuse(property, "choose stop or flip first");
            outcome =
                session_->features().storeMeridianTreatment(treatment, static_cast<int>(value));
        }
        if (outcome != result::Ok) return refuse(property, refusalOf(outcome));
        // Shown only once the plug-in has accepted it, so a refused value does not replace the
        // limit on show.
        property.np[0].value = value;
        property.s = IPS_OK;
        IDSetNumber(&property, nullptr);
        return true;
    }
    return false;
}

}  // namespace tolvane::indi
