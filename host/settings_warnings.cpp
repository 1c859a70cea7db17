/*
 * Goes once through the headers and settings of a loaded file and collects a sentence for each one
 * that is accepted as text but not used as meant. Headers and keys outside a section are dealt
 * with first and skip the rest; site values and the date-time switch are then checked by their
 * exact names. The lines of the two site halves are remembered along the way, because a lone half
 * shows only after the last entry.
 */
#include "host/settings_warnings.h"

#include <cctype>
#include <cstdlib>

#include "host/observing_site.h"
#include "tolvane/x2/settings_keys.h"

namespace tolvane::host {
namespace {

struct KnownKey {
    const char* section;
    const char* key;
};

// The keys people write by hand, by the section they belong to.
constexpr KnownKey KnownKeys[] = {
    {SettingsSection, PortNameKey},
    {SettingsSection, SetDateTimeKey},
    {SiteSection, LatitudeKey},
    {SiteSection, LongitudeKey},
};
constexpr const char* KnownSections[] = {SettingsSection, SiteSection};

// Compares without regard to case, so "Ab" equals "aB". The casts are needed because tolower is
// undefined for negative char values.
bool sameLetters(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t at = 0; at < a.size(); ++at) {
        if (std::tolower(static_cast<unsigned char>(a[at])) !=
            std::tolower(static_cast<unsigned char>(b[at])))
            return false;
    }
    return true;
}

// Keys are matched with their case. Null means the key is not known, and the warning then gives
// general advice.
const char* sectionOfKey(const std::string& key) {
    for (const KnownKey& known : KnownKeys)
        if (key == known.key) return known.section;
    return nullptr;
}

// The site's own key read alone: "" or what is wrong with it.
std::string siteValueProblem(const std::string& key, const std::string& value, ShownText shown) {
    // readSite takes both halves, so the other one is given as "0" and a problem can only come
    // from the value under test. The site it fills is thrown away.
    ObservingSite unused;
    const bool latitude = key == LatitudeKey;
    std::string problem = latitude ? readSite(value, "0", unused, shown)
                                   : readSite("0", value, unused, shown);
    if (problem.empty()) return "";
    // "latitude …" as the file names it: "Latitude …".
    return key + problem.substr(problem.find(' '));
}

// "12x" fails because the scan stops at 'x'. A lone sign or blank fails too: strtol then leaves
// end at the start of the text.
bool wholeNumber(const std::string& text) {
    if (text.empty()) return false;
    char* end = nullptr;
    std::strtol(text.c_str(), &end, 10);
    return *end == '\0';
}

}  // namespace

std::vector<std::string> settingsWarnings(const SettingsFile& file, ShownText shown) {
    std::vector<std::string> warnings;
    const auto warn = [&](int line, const std::string& what) {
        warnings.push_back(file.path() + " line " + std::to_string(line) + ": " + what);
    };
    int latitudeLine = 0;
    int longitudeLine = 0;
    bool siteWarned = false;
    for (const SettingsDocument::Entry& entry : file.entries()) {
        if (entry.key.empty()) {
            for (const char* known : KnownSections) {
                // An exact match is fine and an unrelated name is left alone; only a name that
                // differs in case alone is reported.
                if (entry.section != known && sameLetters(entry.section, known))
                    warn(entry.line, "section [" + shown(entry.section) +
                                         "] is not read: section names are case-sensitive ([" +
                                         known + "])");
            }
            continue;
        }
        if (entry.section.empty()) {
            const char* belongs = sectionOfKey(entry.key);
            warn(entry.line, shown(entry.key) + " is outside any section and is not read" +
                                 (belongs != nullptr ? std::string(" (it belongs under [") +
                                                           belongs + "])"
                                                     : std::string(" (keys go under a [section])")));
            continue;
        }
        if (entry.section == SiteSection &&
            (entry.key == LatitudeKey || entry.key == LongitudeKey)) {
            // An empty value counts as not set, so it is neither checked nor remembered as a half.
            if (entry.value.empty()) continue;
            (entry.key == LatitudeKey ? latitudeLine : longitudeLine) = entry.line;
            const std::string problem = siteValueProblem(entry.key, entry.value, shown);
            if (problem.empty()) continue;
            warn(entry.line, problem + "; the site is not set");
            // One bad half already says the site is not set, so the check for a missing half stays
            // silent.
            siteWarned = true;
        }
        if (entry.section == SettingsSection && entry.key == SetDateTimeKey &&
            !wholeNumber(entry.value))
            warn(entry.line, std::string(SetDateTimeKey) + " \"" + shown(entry.value) +
                                 "\" is not a whole number; the time and site are not pushed "
                                 "at link");
    }
    // One half of a site is no site.
    if (!siteWarned && (latitudeLine == 0) != (longitudeLine == 0)) {
        const bool onlyLatitude = longitudeLine == 0;
        warn(onlyLatitude ? latitudeLine : longitudeLine,
             std::string(onlyLatitude ? LatitudeKey : LongitudeKey) + " is set but " +
                 (onlyLatitude ? LongitudeKey : LatitudeKey) + " is not; the site is not set");
    }
    return warnings;
}

}  // namespace tolvane::host
