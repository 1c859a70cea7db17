/*
 * Turns the words of the command line into values, or into a sentence saying why they were
 * refused. The readers return a Checked, whose problem is empty when the value may be used; the
 * functions ending in Problem return that sentence alone. Typed text goes into the messages
 * through quoted or echoed, and each limit named in a message is worked out from the limit the
 * code tests.
 */
#include "tools/tolvane/argument_checks.h"

#include <sys/stat.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "host/serial_errors.h"
#include "host/typed_number.h"
#include "tools/tolvane/echoed_argument.h"
#include "tools/tolvane/own_terminal.h"
#include "tolvane/x2/motion_values.h"

namespace tolvane::cli {
namespace {

struct DirectionName {
    std::string_view shortName;
    std::string_view longName;
    int direction;
};

// One table serves both reading and completion, so a direction added here is accepted and offered
// alike. Names must be lower case, because the typed word is lowered before it is compared.
constexpr DirectionName DirectionNames[] = {
    {"n", "north", move_direction::North},
    {"s", "south", move_direction::South},
    {"e", "east", move_direction::East},
    {"w", "west", move_direction::West},
};

std::string lowered(std::string_view text) {
    std::string lower(text);
    // tolower is undefined for negative values, which a plain char can hold for bytes above 127;
    // hence the cast.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

std::string quoted(std::string_view text) { return quotedEcho(text); }

std::string shortDecimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

bool readDecimal(std::string_view text, double& number) {
    return host::readTypedNumber(text, number);
}

std::string joined(const std::vector<std::string>& names) {
    std::string list;
    for (std::size_t index = 0; index < names.size(); ++index) {
        // Commas between the names and "or" before the last: 1x, 16x, 128x becomes "1x, 16x or
        // 128x". A single name stands alone.
        if (index > 0) list += index + 1 == names.size() ? " or " : ", ";
        list += names[index];
    }
    return list;
}

}  // namespace

Checked<int> readJogDirection(std::string_view text) {
    const std::string name = lowered(text);
    for (const DirectionName& entry : DirectionNames) {
        if (name == entry.shortName || name == entry.longName) return {entry.direction, ""};
    }
    return {0, "direction " + quoted(text) + " is not one of n, s, e, w"};
}

std::vector<std::string> jogDirectionWords() {
    std::vector<std::string> words;
    for (const DirectionName& entry : DirectionNames) words.emplace_back(entry.shortName);
    return words;
}

// Takes a rate by name in any case, or by its place in rateNames counted from 0. Names are tried
// first, so a name that is itself a number wins over the index.
Checked<int> readJogRate(std::string_view text, const std::vector<std::string>& rateNames) {
    const std::string name = lowered(text);
    for (std::size_t index = 0; index < rateNames.size(); ++index) {
        if (name == lowered(rateNames[index])) return {static_cast<int>(index), ""};
    }
    int index = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
    // from_chars stops at the first character it cannot use, so the end is compared too: "3x"
    // reads as 3 but is refused unless it is a rate's name.
    const bool wholeNumber = error == std::errc() && end == text.data() + text.size();
    if (wholeNumber && index >= 0 && static_cast<std::size_t>(index) < rateNames.size())
        return {index, ""};
    // The list must hold at least one name for this range to make sense; three names give 0–2.
    return {0, "rate " + quoted(text) + " is not one of " + joined(rateNames) + " nor an index 0–" +
                   std::to_string(rateNames.size() - 1)};
}

// longest should be a whole number, since the message shows it cut to an int. An amount equal to
// longest is still allowed.
Checked<double> readDuration(std::string_view text, const char* what, double longest,
                             const char* unit) {
    double amount = 0.0;
    const std::string named = std::string(what) + " ";
    if (!readDecimal(text, amount))
        return {0.0, named + quoted(text) + " is not a number of " + unit};
    // The finite test is needed for NaN, which would slip through both comparisons because each is
    // false for it.
    if (!std::isfinite(amount) || amount <= 0.0)
        return {0.0, named + echoed(text) + " must be above 0 " + unit};
    if (amount > longest)
        return {0.0, named + echoed(text) + " is longer than the " +
                         std::to_string(static_cast<int>(longest)) + " " + unit + " allowed"};
    return {amount, ""};
}

// Zero and negative rates are accepted, unlike durations; whether an RA rate can be tracked is for
// customRateProblem to say.
Checked<double> readRate(std::string_view text, const char* what) {
    double rate = 0.0;
    if (!readDecimal(text, rate) || !std::isfinite(rate))
        return {0.0, std::string(what) + " " + quoted(text) +
                         " is not a finite number of arcseconds per second"};
    return {rate, ""};
}

// raShortfall is how far the rate lies below sidereal, so 0 gives a ratio of 1, a positive value a
// slower mount and a negative one a faster. The limits in the messages are the ratio limits turned
// back into shortfalls by the same formula.
std::string customRateProblem(double raShortfall) {
    const double ratio = (SiderealRate - raShortfall) / SiderealRate;
    if (ratio < SlowestCustomRatio)
        return "RA rate " + shortDecimal(raShortfall) +
               " would stop tracking (the shortfall must be below " +
               shortDecimal(SiderealRate - SlowestCustomRatio * SiderealRate) +
               "); use track off to stop";
    // A ratio of exactly FastestCustomRatio is already refused, while exactly SlowestCustomRatio
    // is accepted.
    if (ratio < FastestCustomRatio) return "";
    return "RA rate " + shortDecimal(raShortfall) +
           " is faster than the mount can track (the shortfall must be above " +
           shortDecimal(SiderealRate - FastestCustomRatio * SiderealRate) + ")";
}

Checked<bool> readOnOff(std::string_view text) {
    const std::string word = lowered(text);
    for (const char* on : {"on", "yes", "1"}) {
        if (word == on) return {true, ""};
    }
    for (const char* off : {"off", "no", "0"}) {
        if (word == off) return {false, ""};
    }
    return {false, quoted(text) + " is neither on nor off"};
}

Checked<host::ObservingSite> readSite(std::string_view latitude, std::string_view eastLongitude) {
    Checked<host::ObservingSite> checked;
    // host::readSite fills in the site and returns the problem; echoed is handed over for showing
    // the typed text in it.
    checked.problem = host::readSite(latitude, eastLongitude, checked.value, echoed);
    return checked;
}

// The first problem found is the one reported. The terminal test needs the status that stat has
// filled in, so it comes after the check that the path exists. Passing here does not make the path
// a serial device; an ordinary file gets through.
std::string portProblem(const std::string& port) {
    if (port.empty()) return "--port needs a device path, such as /dev/ttyUSB0";
    struct stat status {};
    if (::stat(port.c_str(), &status) != 0)
        return host::serialErrorText(host::serial_error::NoSuchDevice, echoed(port));
    if (isOwnTerminal(status))
        return "--port " + echoed(port) +
               " is the terminal tolvane runs on, not a mount's serial line: give the mount's "
               "device (tolvane ports lists them)";
    return "";
}

// An empty port counts as not given rather than missing, so it yields false here although
// portProblem complains about it.
bool portMissing(const std::string& port) {
    struct stat status {};
    return !port.empty() && ::stat(port.c_str(), &status) != 0;
}

}  // namespace tolvane::cli
