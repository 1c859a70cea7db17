#pragma once
// The host facade's clock and site values in the form the mount's setup
// commands take them.

namespace tolvane {

inline constexpr int UtcOffsetTextSize = 256;

struct UtcOffsetText {
    char text[UtcOffsetTextSize];
};

// Minutes east of UTC with a sign, at least three characters: +60, +00, -300, +330.
UtcOffsetText utcOffsetText(double zoneHours);

// A facade angle narrowed to float; beyond float's range it becomes an infinity,
// which the setup commands refuse.
float siteDegrees(double degrees);

}  // namespace tolvane
