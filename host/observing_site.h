#pragma once
// Where the telescope stands, as people give it: longitude counted east-positive.
#include <string>
#include <string_view>

#include "host/shown_text.h"
#include "tolvane/x2/host_services.h"

namespace tolvane::host {

struct ObservingSite {
    double latitude = 0.0;       // degrees, north positive
    double eastLongitude = 0.0;  // degrees, east positive
};

// "" for a usable site, else one sentence such as "latitude 95 is outside −90…+90".
std::string siteProblem(const ObservingSite& site);

// Latitude and east longitude as a person types them, in decimal degrees: ""
// and site filled, or one sentence.
std::string readSite(std::string_view latitude, std::string_view eastLongitude,
                     ObservingSite& site, ShownText shown = plainText);

// Where the settings file keeps the site.
inline constexpr char SiteSection[] = "Site";
inline constexpr char LatitudeKey[] = "Latitude";
inline constexpr char LongitudeKey[] = "Longitude";

enum class StoredSite { Stored, Missing, Invalid };

// Reads the texts "Latitude" and "Longitude" (decimal degrees, east positive) of
// section "Site". Invalid when either is not a number or is out of range; problem
// then holds one sentence. site is changed only when Stored.
StoredSite readStoredSite(SettingsStoreInterface& settings, ObservingSite& site,
                          std::string& problem);

// Writes both keys; 0 or the store's error code.
int storeSite(SettingsStoreInterface& settings, const ObservingSite& site);

// Empties both keys, so that no site is stored; 0 or the store's error code.
int forgetSite(SettingsStoreInterface& settings);

}  // namespace tolvane::host
