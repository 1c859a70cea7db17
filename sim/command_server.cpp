/*
 * Answers a framed command from one table whose rows pair a command text with a function that
 * reads or changes the model. answerCommand checks the frame, moves the model to the given time,
 * has findRow pick the row and cut out the value, then runs the row's function. Setters parse
 * their number first and reach the model only with well-formed text; the model's own answer then
 * decides between "1" and "0". An empty Reply means silence, which is not the same as the refusal
 * "0".
 */
#include "sim/command_server.h"

#include <cmath>
#include <cstdio>

namespace tolvane::sim {
namespace {

using Reply = std::optional<std::string>;
using Answer = Reply (*)(MountModel&, std::string_view value);

// The reply length inside command is only a description and does not shape the reply, so a changed
// format needs its row's number changed too.
struct CommandRow {
    KnownCommand command;
    Answer answer;
};

Reply verdict(bool accepted) { return std::string(accepted ? "1" : "0"); }

std::optional<long long> parseDigits(std::string_view text) {
    // At most 15 digits keeps the value below 10^15, so the loop cannot overflow long long.
    if (text.empty() || text.size() > 15) return std::nullopt;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Exactly `digits` digits, no sign.
std::optional<long long> unsignedField(std::string_view text, std::size_t digits) {
    if (text.size() != digits) return std::nullopt;
    return parseDigits(text);
}

// A sign, then `minDigits` to `maxDigits` digits.
std::optional<long long> signedField(std::string_view text, std::size_t minDigits,
                                     std::size_t maxDigits) {
    // The 1 is the sign. With limits 1 and 3, "+5" and "-300" pass, while "+" and "+0300" fail on
    // length.
    if (text.size() < 1 + minDigits || text.size() > 1 + maxDigits) return std::nullopt;
    if (text[0] != '+' && text[0] != '-') return std::nullopt;
    const auto magnitude = parseDigits(text.substr(1));
    if (!magnitude) return std::nullopt;
    return text[0] == '-' ? -*magnitude : *magnitude;
}

template <typename Setter>
Reply setUnsigned(std::string_view value, std::size_t digits, Setter set) {
    const auto number = unsignedField(value, digits);
    // The && stops at a malformed field, so the setter is not called for it. A number the setter
    // turns down gives the same "0".
    return verdict(number && set(*number));
}

template <typename Setter>
Reply setSigned(std::string_view value, std::size_t digits, Setter set) {
    // The width counts digits without the sign: for 8, "+00360000" is read as 360000 and "+360000"
    // is refused.
    const auto number = signedField(value, digits, digits);
    return verdict(number && set(*number));
}

// Cuts toward zero on both sides: 12.9 becomes 12 and -12.9 becomes -12, where a floor would give
// -13.
int wholeUnits(double units) { return static_cast<int>(std::trunc(units)); }

// A pattern may use fewer than three numbers, since printf ignores surplus arguments, but each
// conversion must be an ll one because long long is what gets passed.
std::string format(const char* pattern, long long first, long long second = 0,
                   long long third = 0) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, first, second, third);
    return text;
}

Reply statusReply(MountModel& model, std::string_view) {
    const MountState& s = model.state();
    char text[32];
    // The fields have no separators, so their widths are the format, 24 characters in all.
    // Latitude is shifted by QuarterCircleUnits because its field has no place for a sign. %1d
    // sets a minimum width, not a limit, so a value above 9 in a one-digit field would push
    // everything after it out of place.
    std::snprintf(text, sizeof text, "%+09d%08d%1d%1d%1d0%1d0#", s.longitudeUnits,
                  s.latitudeUnits + static_cast<int>(QuarterCircleUnits), s.gpsState,
                  static_cast<int>(s.systemState), s.trackingRateCode, s.timeSource);
    return std::string(text);
}

Reply positionReply(MountModel& model, std::string_view) {
    const MountState& s = model.state();
    char text[32];
    std::snprintf(text, sizeof text, "%+09d%09d%1d0#", wholeUnits(s.decUnits),
                  wholeUnits(s.raUnits), s.pierSide);
    return std::string(text);
}

Reply clockReply(MountModel& model, std::string_view) {
    const MountState& s = model.state();
    // A time before the epoch is sent as 0, since a minus sign would take one of the 13 digit
    // places.
    const long long millis = std::max(0LL, static_cast<long long>(std::floor(s.millisSinceJ2000)));
    char text[32];
    // %.4s cuts the offset at four characters but does not pad it, so the 19-character reply needs
    // utcOffset to hold at least four.
    std::snprintf(text, sizeof text, "%.4s%1d%013lld#", s.utcOffset.c_str(),
                  s.daylightSaving ? 1 : 0, millis);
    return std::string(text);
}

Reply firmware(const std::string& text) { return text.substr(0, 12) + "#"; }

// Gives no reply, in line with the length 0 in the rows that use it.
Reply jog(MountModel& model, JogDirection direction) {
    model.startJog(direction);
    return std::nullopt;
}

// Heads of the commands with a value are matched by the longest head that begins the
// command (":SRA…" before ":SR…"); the exact commands by their whole text.
const std::vector<CommandRow>& commandTable() {
    // Built on the first call and kept until the program ends, so the row pointers findRow returns
    // stay valid. Row order does not affect the lookup as long as no text appears twice.
    static const std::vector<CommandRow> table = {
        // Status and position.
        {{":GLS#", false, 24}, statusReply},
        {{":GEP#", false, 21}, positionReply},
        {{":GMT#", false, 4},
         [](MountModel& m, std::string_view) -> Reply {
             return format("%1lld%02lld#", m.state().meridianTreatment, m.state().meridianDegrees);
         }},
        {{":GAL#", false, 4},
         [](MountModel& m, std::string_view) -> Reply {
             return format("%+03lld#", m.state().altitudeLimitDegrees);
         }},
        // Identification.
        {{":MountInfo#", false, 4},
         [](MountModel& m, std::string_view) -> Reply { return m.state().modelCode.substr(0, 4); }},
        {{":FW1#", false, 13},
         [](MountModel& m, std::string_view) { return firmware(m.state().mainboardFirmware); }},
        {{":FW2#", false, 13},
         [](MountModel& m, std::string_view) { return firmware(m.state().handsetFirmware); }},
        // Slew, sync, stop.
        {{":SRA", true, 1},
         [](MountModel& m, std::string_view v) {
             return setUnsigned(v, 9, [&](long long n) { return m.setTargetRa(n); });
         }},
        {{":Sd", true, 1},
         [](MountModel& m, std::string_view v) {
             return setSigned(v, 8, [&](long long n) { return m.setTargetDec(n); });
         }},
        {{":MS1#", false, 1},
         [](MountModel& m, std::string_view) { return verdict(m.slewToTarget()); }},
        {{":CM#", false, 1},
         [](MountModel& m, std::string_view) { return verdict(m.syncToTarget()); }},
        {{":Q#", false, 1},
         [](MountModel& m, std::string_view) {
             m.stopAllMotion();
             return verdict(true);
         }},
        // Tracking and park.
        {{":RT", true, 1},
         [](MountModel& m, std::string_view v) {
             return setUnsigned(
                 v, 1, [&](long long n) { return m.setTrackingRateCode(static_cast<int>(n)); });
         }},
        {{":RR", true, 1},
         [](MountModel& m, std::string_view v) {
             return setUnsigned(v, 5, [&](long long n) {
                 // "10000" sets a ratio of 1 and "09973" one of 0.9973; five digits cap it at
                 // 9.9999.
                 return m.setCustomRateRatio(static_cast<double>(n) / 10000.0);
             });
         }},
        {{":ST", true, 1},
         [](MountModel& m, std::string_view v) {
             return setUnsigned(v, 1, [&](long long n) { return n <= 1 && m.setTracking(n == 1); });
         }},
        {{":MP", true, 1},
         [](MountModel& m, std::string_view v) {
             // The test for n <= 1 must come first, or each digit other than 1 would unpark the
             // mount.
             return setUnsigned(
                 v, 1, [&](long long n) { return n <= 1 && (n == 1 ? m.park() : m.unpark()); });
         }},
        // Manual moves.
        {{":SR", true, 1},
         [](MountModel& m, std::string_view v) {
             return setUnsigned(v, 1,
                                [&](long long n) { return m.setJogSpeed(static_cast<int>(n)); });
         }},
        {{":mn#", false, 0},
         [](MountModel& m, std::string_view) { return jog(m, JogDirection::North); }},
        {{":ms#", false, 0},
         [](MountModel& m, std::string_view) { return jog(m, JogDirection::South); }},
        {{":me#", false, 0},
         [](MountModel& m, std::string_view) { return jog(m, JogDirection::East); }},
        {{":mw#", false, 0},
         [](MountModel& m, std::string_view) { return jog(m, JogDirection::West); }},
        {{":qD#", false, 1},
         [](MountModel& m, std::string_view) {
             m.stopDecJog();
             return verdict(true);
         }},
        {{":qR#", false, 1},
         [](MountModel& m, std::string_view) {
             m.stopRaJog();
             return verdict(true);
         }},
        // Site and time.
        {{":SLA", true, 1},
         [](MountModel& m, std::string_view v) {
             return setSigned(v, 8, [&](long long n) { return m.setLatitude(n); });
         }},
        {{":SLO", true, 1},
         [](MountModel& m, std::string_view v) {
             return setSigned(v, 8, [&](long long n) { return m.setLongitude(n); });
         }},
        {{":SUT", true, 1},
         [](MountModel& m, std::string_view v) {
             return setUnsigned(v, 13, [&](long long n) { return m.setClock(n); });
         }},
        {{":SG", true, 1},
         [](MountModel& m, std::string_view v) {
             // The width varies here, unlike in the other signed fields: "+60" and "+060" both
             // give 60.
             const auto minutes = signedField(v, 1, 3);
             return verdict(minutes && m.setUtcOffset(static_cast<int>(*minutes)));
         }},
        {{":SDS", true, 1},
         [](MountModel& m, std::string_view v) {
             return setUnsigned(v, 1,
                                [&](long long n) { return n <= 1 && m.setDaylightSaving(n == 1); });
         }},
        {{":GUT#", false, 19}, clockReply},
        // Park position, limits, meridian.
        {{":SPA", true, 1},
         [](MountModel& m, std::string_view v) {
             return setUnsigned(v, 9, [&](long long n) { return m.setParkAzimuth(n); });
         }},
        {{":SPH", true, 1},
         [](MountModel& m, std::string_view v) {
             return setUnsigned(v, 8, [&](long long n) { return m.setParkAltitude(n); });
         }},
        {{":GPC#", false, 18},
         [](MountModel& m, std::string_view) -> Reply {
             return format("%08lld%09lld#", m.state().parkAltitudeUnits,
                           m.state().parkAzimuthUnits);
         }},
        {{":SAL", true, 1},
         [](MountModel& m, std::string_view v) {
             return setSigned(v, 2,
                              [&](long long n) { return m.setAltitudeLimit(static_cast<int>(n)); });
         }},
        {{":SMT", true, 1},
         [](MountModel& m, std::string_view v) {
             // One number carries both settings: "215" splits into treatment 2 and 15 degrees, the
             // layout ":GMT#" sends back.
             const auto digits = unsignedField(v, 3);
             return verdict(digits && m.setMeridianTreatment(static_cast<int>(*digits / 100),
                                                             static_cast<int>(*digits % 100)));
         }},
        // Zero and flats.
        {{":Sa", true, 1},
         [](MountModel& m, std::string_view v) {
             return setSigned(v, 8, [&](long long n) { return m.setTargetAltitude(n); });
         }},
        {{":Sz", true, 1},
         [](MountModel& m, std::string_view v) {
             return setUnsigned(v, 9, [&](long long n) { return m.setTargetAzimuth(n); });
         }},
        {{":MSS#", false, 1},
         [](MountModel& m, std::string_view) { return verdict(m.slewToHorizonTarget()); }},
        {{":MH#", false, 1}, [](MountModel& m, std::string_view) { return verdict(m.gotoZero()); }},
        {{":MSH#", false, 1},
         [](MountModel& m, std::string_view) { return verdict(m.searchMechanicalZero()); }},
    };
    return table;
}

// An exact text ends the search at once, while a head is only remembered until the whole table has
// been seen, because a longer one may follow: ":SRA012345678#" begins with both ":SR" and ":SRA"
// and must go to the latter. The value points into command, so it is valid only as long as that
// text is.
const CommandRow* findRow(std::string_view command, std::string_view& value) {
    const CommandRow* best = nullptr;
    for (const CommandRow& row : commandTable()) {
        const std::string_view text = row.command.text;
        if (!row.command.takesValue) {
            if (command == text) {
                value = {};
                return &row;
            }
            continue;
        }
        // The extra 1 is the closing "#", so a head needs at least one value character: ":ST#" has
        // 4 characters, not more than 3 + 1, and finds no row.
        const bool heads =
            command.size() > text.size() + 1 && command.substr(0, text.size()) == text;
        if (heads && (!best || text.size() > best->command.text.size())) best = &row;
    }
    if (best)
        value = command.substr(best->command.text.size(),
                               command.size() - best->command.text.size() - 1);
    return best;
}

}  // namespace

std::optional<std::string> answerCommand(MountModel& model, std::string_view command, SimTime now) {
    // A badly framed command is dropped before the clock moves; three characters are the least
    // that hold something between ":" and "#".
    if (command.size() < 3 || command.front() != ':' || command.back() != '#') return std::nullopt;
    // Must precede the row's function, so that replies and setters work on the state at `now`. An
    // unknown command moves the model too.
    model.advanceTo(now);
    std::string_view value;
    const CommandRow* row = findRow(command, value);
    if (!row) return std::nullopt;
    return row->answer(model, value);
}

const std::vector<KnownCommand>& knownCommands() {
    // Filled once from the table, so a new row appears here by itself. The copied text views point
    // at string literals and stay valid.
    static const std::vector<KnownCommand> commands = [] {
        std::vector<KnownCommand> list;
        for (const CommandRow& row : commandTable()) list.push_back(row.command);
        return list;
    }();
    return commands;
}

}  // namespace tolvane::sim
