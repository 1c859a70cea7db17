#pragma once
// The preset tracking rates the mount knows, recognised from the host's RA and
// Dec rates (arcseconds per second, RA as the shortfall from sidereal). Every
// bound is exclusive; the first row whose two windows hold wins.

#include "tolvane/x2/motion_values.h"

namespace tolvane {

struct TrackingRateWindow {
    double raLow;
    double raHigh;
    double decLow;
    double decHigh;
    const char* command;
    int trackingRateCode;

    constexpr bool holds(double raRate, double decRate) const {
        return raRate > raLow && raRate < raHigh && decRate > decLow && decRate < decHigh;
    }
};

inline constexpr TrackingRateWindow TrackingRateWindows[] = {
    // sidereal: the King rate
    {-0.00001, 0.00001, -0.00001, 0.00001, ":RT3#", tracking_rate_code::King},
    {0.3, 0.83, -0.25, 0.25, ":RT1#", tracking_rate_code::Lunar},
    {0.037, 0.043, -0.017, 0.017, ":RT2#", tracking_rate_code::Solar}
};

}  // namespace tolvane
