#pragma once
// The host facade's time zone in the form the mount's setup command takes it.

namespace tolvane {

inline constexpr int UtcOffsetTextSize = 256;

struct UtcOffsetText {
    char text[UtcOffsetTextSize];
};

// Minutes east of UTC with a sign, at least three characters: +60, +00, -300, +330.
UtcOffsetText utcOffsetText(double zoneHours);

}  // namespace tolvane
