// Site, time zone, date and time, and the mount's limits.
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "protocol/command_text.h"
#include "protocol/mount_controller.h"
#include "protocol/one_character_reply.h"
#include "protocol/reply_decoding.h"
#include "protocol/utc_offset_range.h"
#include "tolvane/x2/result_codes.h"
#include "protocol/wire_units.h"

namespace tolvane {
namespace {

constexpr int SiteDigits = 8;            // ":SLA%+09d#", ":SLO%+09d#": sign and 8 digits
constexpr int DateDigits = 13;           // ":SUT%013.0f#"
constexpr int AltitudeLimitDigits = 2;   // ":SAL%+.2d#": sign and 2 digits
constexpr int MeridianDegreeDigits = 2;  // ":SMT%.1d%02d#"

constexpr int UtcOffsetTextLength = 4;

// An angle in degrees as a signed wire field, or empty when it must not be sent.
std::optional<std::int32_t> siteUnits(double degrees, double limit) {
    if (!std::isfinite(degrees) || degrees < -limit || degrees > limit) return std::nullopt;
    const auto units = wire::degreesToUnits(degrees);
    if (!units || !wire::fitsSignedField(*units, SiteDigits)) return std::nullopt;
    return units;
}

// True when text holds exactly `digits` digits from position on, then only "#".
bool holdsDigitField(const char* text, std::size_t position, std::size_t digits) {
    if (std::strlen(text) != position + digits + 1 || text[position + digits] != '#') return false;
    for (std::size_t i = position; i < position + digits; ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

}  // namespace

int MountController::setLocation(double siteLatitude, double siteLongitude) {
    const auto latitudeUnits = siteUnits(siteLatitude, 90.0);
    const auto longitudeUnits = siteUnits(siteLongitude, 180.0);
    if (!latitudeUnits || !longitudeUnits) return result::Refused;
    CommandText latitudeCommand;
    CommandText longitudeCommand;
    formatCommand(latitudeCommand, ":SLA%+09d#", static_cast<int>(*latitudeUnits));
    formatCommand(longitudeCommand, ":SLO%+09d#", static_cast<int>(*longitudeUnits));
    // Any failure of the latitude is a refusal of the site; a refused longitude
    // fails it too, or the mount would keep its old one.
    const int latitudeResult = sendForOneCharacter(*this, latitudeCommand.text);
    if (latitudeResult != result::Ok) return restated(latitudeResult, result::Refused);
    const int longitudeResult = sendForOneCharacter(*this, longitudeCommand.text);
    getStatus();  // the cached site follows the mount
    return longitudeResult;
}

int MountController::setUtcOffset(const char* offset) {
    if (!isMountUtcOffset(offset)) return result::Refused;
    linkFacts.timeZoneRead = false;
    CommandText command;
    if (!formatCommand(command, ":SG%s#", offset)) return result::Refused;
    return sendForOneCharacter(*this, command.text);
}

int MountController::setDaylightSaving(bool on) {
    linkFacts.timeZoneRead = false;
    CommandText command;
    formatCommand(command, ":SDS%.1d#", on ? 1 : 0);
    return sendForOneCharacter(*this, command.text);
}

int MountController::setDateTime(double julianDate) {
    if (!std::isfinite(julianDate)) return result::Refused;
    CommandText command;
    // A date before J2000 prints a sign; one too far ahead prints a 14th digit.
    if (!formatCommand(command, ":SUT%013.0f#", wire::millisSinceJ2000(julianDate)) ||
        !holdsDigitField(command.text, 4, DateDigits))
        return result::Refused;
    return restated(sendForOneCharacter(*this, command.text), result::Refused);
}

int MountController::getUtcOffsetAndDst(char* offset, bool& daylightSaving) {
    char reply[ReplyBufferSize] = {};
    const int exchange = sendQuery(":GUT#", reply, withClosingMark(TimeZoneReplyLength));
    if (exchange != result::Ok) return exchange;
    const std::optional<TimeZoneReply> zone = decodeTimeZone(reply);
    if (!zone) return undecodedReply();
    std::snprintf(linkFacts.utcOffset, sizeof linkFacts.utcOffset, "%s", zone->utcOffset.c_str());
    linkFacts.daylightSaving = zone->daylightSaving;
    linkFacts.timeZoneRead = true;
    std::memcpy(offset, linkFacts.utcOffset, UtcOffsetTextLength + 1);
    daylightSaving = linkFacts.daylightSaving;
    return result::Ok;
}

int MountController::recentUtcOffsetAndDst(char* offset, bool& daylightSaving) {
    if (!linkFacts.timeZoneRead) return getUtcOffsetAndDst(offset, daylightSaving);
    std::memcpy(offset, linkFacts.utcOffset, UtcOffsetTextLength + 1);
    daylightSaving = linkFacts.daylightSaving;
    return result::Ok;
}

int MountController::setAltitudeLimit(int degrees) {
    linkReadings.limitUnshown = false;
    if (!wire::fitsSignedField(degrees, AltitudeLimitDigits)) return result::Refused;
    CommandText command;
    formatCommand(command, ":SAL%+.2d#", degrees);
    return sendForOneCharacter(*this, command.text);
}

int MountController::setMeridianTreatment(int flip, int degreesPastMeridian) {
    linkReadings.meridianUnshown = false;
    if ((flip != 0 && flip != 1) ||
        !wire::fitsUnsignedField(degreesPastMeridian, MeridianDegreeDigits))
        return result::Refused;
    CommandText command;
    formatCommand(command, ":SMT%.1d%02d#", flip, degreesPastMeridian);
    const int exchange = sendForOneCharacter(*this, command.text);
    if (exchange == result::Ok) meridianDegrees = degreesPastMeridian;
    return exchange;
}

}  // namespace tolvane
