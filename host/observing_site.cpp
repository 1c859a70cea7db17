/*
 * Checks, reads and stores the observing site. Typed and stored texts take the same path:
 * parseDegrees makes numbers of them, siteProblem checks their ranges, and only a pair that passes
 * both is copied to the caller's site. storeSite checks no range itself, so a latitude of 95 would
 * be written and then read back as Invalid.
 */
#include "host/observing_site.h"

#include "host/typed_number.h"

#include <charconv>
#include <cmath>

namespace tolvane::host {
namespace {

struct AngleRange {
    const char* name;
    double limit;
    const char* rangeText;
};

constexpr AngleRange latitudeRange{"latitude", 90.0, "−90…+90"};
constexpr AngleRange longitudeRange{"longitude", 180.0, "−180…+180"};

// Shortest text that reads back as the same double, whatever the locale.
std::string decimalText(double value) {
    // The shortest form of a double takes at most 24 characters, so the conversion cannot run out
    // of room and its error code needs no test.
    char text[32] = {};
    const auto written = std::to_chars(text, text + sizeof text - 1, value);
    return std::string(text, written.ptr);
}

std::string rangeProblem(const AngleRange& range, double value) {
    // The limits themselves are allowed: 90 passes as a latitude, 90.5 does not. NaN and
    // infinities are refused.
    if (std::isfinite(value) && std::fabs(value) <= range.limit) return "";
    return std::string(range.name) + " " + decimalText(value) + " is outside " + range.rangeText;
}

bool parseDegrees(std::string_view text, double& value) {
    return readTypedNumber(text, value, Unit::Degrees);
}

}  // namespace

std::string siteProblem(const ObservingSite& site) {
    // One problem at a time: the longitude is checked only once the latitude is good.
    const std::string latitude = rangeProblem(latitudeRange, site.latitude);
    return latitude.empty() ? rangeProblem(longitudeRange, site.eastLongitude) : latitude;
}

std::string readSite(std::string_view latitude, std::string_view eastLongitude,
                     ObservingSite& site, ShownText shown) {
    // Filled apart from site, so a failure halfway leaves the caller's value unchanged.
    ObservingSite read;
    if (!parseDegrees(latitude, read.latitude))
        return "latitude \"" + shown(latitude) + "\" is not a number of degrees";
    if (!parseDegrees(eastLongitude, read.eastLongitude))
        return "longitude \"" + shown(eastLongitude) + "\" is not a number of degrees";
    std::string problem = siteProblem(read);
    if (problem.empty()) site = read;
    return problem;
}

StoredSite readStoredSite(SettingsStoreInterface& settings, ObservingSite& site,
                          std::string& problem) {
    // An empty problem is what marks success further down, so text left from an earlier call must
    // go.
    problem.clear();
    char latitudeText[64] = {};
    char longitudeText[64] = {};
    settings.readText(SiteSection, LatitudeKey, "", latitudeText, sizeof latitudeText);
    settings.readText(SiteSection, LongitudeKey, "", longitudeText, sizeof longitudeText);
    // Missing needs both texts empty; if either is filled, the pair is parsed and judged.
    if (latitudeText[0] == '\0' && longitudeText[0] == '\0') return StoredSite::Missing;

    ObservingSite stored;
    if (!parseDegrees(latitudeText, stored.latitude)) {
        problem =
            std::string("the stored latitude \"") + latitudeText + "\" is not a number of degrees";
    } else if (!parseDegrees(longitudeText, stored.eastLongitude)) {
        problem = std::string("the stored longitude \"") + longitudeText +
                  "\" is not a number of degrees";
    } else {
        problem = siteProblem(stored);
    }
    if (!problem.empty()) return StoredSite::Invalid;
    site = stored;
    return StoredSite::Stored;
}

int storeSite(SettingsStoreInterface& settings, const ObservingSite& site) {
    const int latitude =
        settings.writeText(SiteSection, LatitudeKey, decimalText(site.latitude).c_str());
    if (latitude != 0) return latitude;
    return settings.writeText(SiteSection, LongitudeKey, decimalText(site.eastLongitude).c_str());
}

// The keys are emptied, not removed; readStoredSite takes two empty texts as Missing.
int forgetSite(SettingsStoreInterface& settings) {
    const int latitude = settings.writeText(SiteSection, LatitudeKey, "");
    if (latitude != 0) return latitude;
    return settings.writeText(SiteSection, LongitudeKey, "");
}

}  // namespace tolvane::host
