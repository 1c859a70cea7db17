/*
 * Converts between system clock instants and ISO 8601 text in UTC. One direction splits an instant
 * into whole seconds and milliseconds and prints its calendar fields. The other checks the text
 * position by position, adds the fraction and takes off the zone offset, which gives seconds since
 * 1970 as a double. Turning those seconds into a clock instant is a separate step, so a date
 * beyond the clock's range can still be read. Text or seconds that do not fit give an empty
 * optional, and no state is kept between calls.
 */
#include "alpaca/utc_text.h"

#include <cctype>
#include <cstdio>
#include <ctime>

#include "host/civil_time.h"

namespace tolvane::alpaca {
namespace {

// Reads exactly count digits and fails if the text ends sooner. After a failure value may hold the
// digits read so far, so callers use it only on true.
bool digitsAt(const std::string& text, std::size_t from, std::size_t count, int& value) {
    if (text.size() < from + count) return false;
    value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        // isdigit is undefined for a negative char, which bytes above 127 can be; hence the cast.
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
        value = value * 10 + (text[i] - '0');
    }
    return true;
}

// The month indexes the table, so it must be 1 to 12 already. By the leap rule 2000 has a 29
// February and 1900 has none.
int daysIn(int year, int month) {
    static constexpr int Days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : Days[month - 1];
}

}  // namespace

std::string utcText(std::chrono::system_clock::time_point instant) {
    using namespace std::chrono;
    const auto millis = duration_cast<milliseconds>(instant.time_since_epoch()).count();
    std::time_t seconds = static_cast<std::time_t>(millis / 1000);
    long fraction = static_cast<long>(millis % 1000);
    // Division truncates towards zero, so an instant before 1970 can leave a negative remainder.
    // For -1 ms, seconds 0 and fraction -1 become -1 and 999, printed as 1969-12-31T23:59:59.999Z.
    if (fraction < 0) {
        fraction += 1000;
        --seconds;
    }
    std::tm parts{};
    host::utcFields(seconds, parts);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03ldZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  fraction);
    return text;
}

std::optional<double> parseUtcSeconds(const std::string& text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // The length test comes before the separators are indexed directly; digitsAt checks its own
    // range.
    if (!digitsAt(text, 0, 4, year) || text.size() < 19 || text[4] != '-' ||
        !digitsAt(text, 5, 2, month) || text[7] != '-' || !digitsAt(text, 8, 2, day) ||
        (text[10] != 'T' && text[10] != ' ') || !digitsAt(text, 11, 2, hour) || text[13] != ':' ||
        !digitsAt(text, 14, 2, minute) || text[16] != ':' || !digitsAt(text, 17, 2, second))
        return std::nullopt;
    // The month is tested before daysIn uses it. Second 60 is let through for a leap second.
    if (month < 1 || month > 12 || day < 1 || day > daysIn(year, month) || hour > 23 ||
        minute > 59 || second > 60)
        return std::nullopt;
    std::size_t at = 19;
    double fraction = 0.0;
    if (at < text.size() && text[at] == '.') {
        double scale = 0.1;
        ++at;
        const std::size_t first = at;
        while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
            fraction += (text[at] - '0') * scale;
            scale /= 10.0;
            ++at;
        }
        // A point needs at least one digit after it. For ".25" the loop adds 2 * 0.1 and 5 * 0.01.
        if (at == first) return std::nullopt;
    }
    int offsetMinutes = 0;
    if (at < text.size() && text[at] == 'Z') {
        ++at;
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        int offsetHours = 0;
        int offsetMinute = 0;
        if (!digitsAt(text, at + 1, 2, offsetHours) || text.size() < at + 6 || text[at + 3] != ':' ||
            !digitsAt(text, at + 4, 2, offsetMinute))
            return std::nullopt;
        offsetMinutes = (offsetHours * 60 + offsetMinute) * (text[at] == '-' ? -1 : 1);
        at += 6;
    }
    // Anything left after the zone, such as a space, refuses the whole text.
    if (at != text.size()) return std::nullopt;
    std::tm parts{};
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    const std::time_t seconds = host::instantOfUtcFields(parts);
    // The offset is how far local time is ahead of UTC, so it is subtracted: 12:00:00+02:00 has
    // 120 minutes, and 7200 seconds less gives 10:00:00 UTC.
    return static_cast<double>(seconds) + fraction - offsetMinutes * 60.0;
}

std::optional<std::chrono::system_clock::time_point> instantOf(double unixSeconds) {
    using namespace std::chrono;
    using Clock = system_clock;
    // A day short of the clock's ends, so that no conversion overflows.
    const double limit =
        duration_cast<duration<double>>(Clock::duration::max()).count() - 86400.0;
    // Written as a negated "inside" test so that NaN, which fails both comparisons, is refused
    // too.
    if (!(unixSeconds > -limit && unixSeconds < limit)) return std::nullopt;
    return Clock::time_point(duration_cast<Clock::duration>(duration<double>(unixSeconds)));
}

}  // namespace tolvane::alpaca
