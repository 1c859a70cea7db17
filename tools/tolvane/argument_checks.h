#pragma once
// Checks of the arguments other than coordinates, made before anything reaches
// the mount. Each answers the value, or one sentence saying what is wrong.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/observing_site.h"

namespace tolvane::cli {

template <typename Value>
struct Checked {
    Value value{};
    std::string problem;  // empty when value holds
    bool ok() const { return problem.empty(); }
};

// The longest jog the command starts: longer is taken for a typing error.
inline constexpr double LongestJogSeconds = 300.0;

// n, s, e, w (or north, south, east, west) as the driver counts them: 0 north, 1 south, 2 east, 3 west.
Checked<int> readJogDirection(std::string_view text);
// n, s, e, w.
std::vector<std::string> jogDirectionWords();

// The jog rates by the driver's names, in index order; the driver judges them.
inline const std::vector<std::string> JogRateNames{"1x", "2x", "8x", "16x", "64x", "128x", "256x"};

// One of the driver's rate names ("1x" … "256x") or its index 0 … count-1.
Checked<int> readJogRate(std::string_view text, const std::vector<std::string>& rateNames);

// A number of units (seconds unless named), finite, above 0 and at most longest.
Checked<double> readDuration(std::string_view text, const char* what, double longest,
                             const char* unit = "seconds");

// A finite decimal number (a tracking rate in arcseconds per second).
Checked<double> readRate(std::string_view text, const char* what);

// The custom RA rate, the host's way: arcseconds per second short of sidereal. The mount
// takes the rate as a ratio of sidereal below 10; a faster rate cannot be sent.
std::string customRateProblem(double raShortfall);

// "on" or "off" (also yes/no, 1/0).
Checked<bool> readOnOff(std::string_view text);
inline const std::vector<std::string> OnOffWords{"on", "off"};

// Latitude and east-positive longitude in decimal degrees, each in range.
Checked<host::ObservingSite> readSite(std::string_view latitude, std::string_view eastLongitude);

// An explicit --port: not empty, naming something that exists, not this program's terminal.
std::string portProblem(const std::string& port);
// A port that is not there: the line failing, not the argument.
bool portMissing(const std::string& port);

}  // namespace tolvane::cli
