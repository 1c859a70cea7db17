/*
 * Turns a typed right ascension, declination or hour angle into one number, or into a sentence
 * saying why it could not be read. The public readers differ only in the AxisSyntax they hand to
 * readAngle. That function trims the text, takes off the sign, chooses one of four layouts, and
 * adds up the fields, each worth a sixtieth of the one before. The splitters cut the text into
 * views of the caller's string, which must outlive the call, and readNumber then judges every
 * field. The range is checked last, on the finished value.
 */
#include "tools/tolvane/coordinate_parser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "tolvane/x2/motion_values.h"
#include "tools/tolvane/echoed_argument.h"

namespace tolvane::cli {
namespace {

// What sets the two axes apart; everything else is read the same way.
struct AxisSyntax {
    const char* name;
    bool signAllowed;
    // The unit marks after the first, second and third field of the letter form.
    std::vector<std::string_view> unitMarks[3];
    // Gets the signed sum of the fields, not the single fields.
    bool (*inRange)(double);  // the plug-in's sky
    const char* rangeText;
    const char* examples;
};

const AxisSyntax RightAscensionSyntax{
    "RA",
    false,
    {{"h", "H"}, {"m", "M"}, {"s", "S"}},
    raInSky,
    "0…24 hours",
    "write it as 05h35m17s, 05:35:17 or 5.588 (hours)",
};

const AxisSyntax DeclinationSyntax{
    "Dec",
    true,
    // Planetarium programs print prime and double prime, or the ASCII stand-ins;
    // some keyboards give the ordinal º for the degree sign.
    {{"d", "D", "°", "º"}, {"m", "M", "'", "′"}, {"s", "S", "\"", "″", "''"}},
    decInSky,
    "−90…+90",
    "write it as -05d23m28s, -05:23:28 or -5.391 (degrees)",
};

const AxisSyntax HourAngleSyntax{
    "hour angle",
    true,
    {{"h", "H"}, {"m", "M"}, {"s", "S"}},
    [](double hours) { return hours >= -24.0 && hours <= 24.0; },
    "−24…+24 hours",
    "write it as 1h, -01:30 or 2.5 (hours, west of the meridian positive)",
};

// Three bytes in UTF-8, so it is compared and removed as a string and not as one char.
constexpr std::string_view UnicodeMinus = "−";
constexpr std::size_t MostDigits = 12;  // per field: more is a typing error, not an angle

// substr stops at the end of the text, so a head longer than the text is simply unequal.
bool startsWith(std::string_view text, std::string_view head) {
    return text.substr(0, head.size()) == head;
}

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits with an optional fraction: "17", "17.5". No sign, exponent or spaces.
bool readNumber(std::string_view field, bool fractionAllowed, double& number) {
    std::size_t whole = 0;
    while (whole < field.size() && isDigit(field[whole])) ++whole;
    // No leading digit means refusal: ".5" fails, and so does the empty middle field of "05::17".
    if (whole == 0 || whole > MostDigits) return false;
    if (whole < field.size()) {
        if (!fractionAllowed || field[whole] != '.') return false;
        const std::string_view fraction = field.substr(whole + 1);
        // A point needs digits after it, so "5." is refused.
        if (fraction.empty() || fraction.size() > MostDigits) return false;
        for (char c : fraction) {
            if (!isDigit(c)) return false;
        }
    }
    // The checks above are needed because from_chars alone would also take "-5", "1e3" or "inf".
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), number);
    return error == std::errc() && end == field.data() + field.size();
}

// Cuts "05h35m17s" into its numbers; false when a mark is missing or out of place.
bool splitAtUnitMarks(std::string_view text, const AxisSyntax& axis,
                      std::vector<std::string_view>& fields) {
    std::size_t position = 0;
    while (position < text.size()) {
        // There are marks for three fields only; a fourth would index past unitMarks.
        if (fields.size() == 3) return false;
        std::size_t numberEnd = position;
        while (numberEnd < text.size() && (isDigit(text[numberEnd]) || text[numberEnd] == '.'))
            ++numberEnd;
        if (numberEnd == position) return false;
        const std::string_view rest = text.substr(numberEnd);
        std::size_t markLength = 0;
        // The number of fields found so far selects the marks allowed next, which fixes their
        // order. "35m17s" fails at once, because "m" is not a mark of the first field.
        for (std::string_view mark : axis.unitMarks[fields.size()]) {
            if (startsWith(rest, mark)) markLength = std::max(markLength, mark.size());
        }
        // The last field needs its mark too: in "05h35" nothing follows the 35, so the text is
        // refused.
        if (markLength == 0) return false;
        fields.push_back(text.substr(position, numberEnd - position));
        position = numberEnd + markLength;
        // "5h 35m 17s": a blank may follow a mark.
        while (position < text.size() && (text[position] == ' ' || text[position] == '\t'))
            ++position;
    }
    return !fields.empty();
}

std::vector<std::string_view> splitAtColons(std::string_view text) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = text.find(':', start);
        // Empty fields are kept for readNumber to refuse. Without a further colon the length is
        // huge, and substr cuts it to the rest of the text.
        fields.push_back(text.substr(start, colon - start));
        if (colon == std::string_view::npos) return fields;
        start = colon + 1;
    }
}

// "05 35 17": fields apart by blanks.
std::vector<std::string_view> splitAtBlanks(std::string_view text) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t blank = text.find_first_of(" \t", start);
        fields.push_back(text.substr(start, blank - start));
        if (blank == std::string_view::npos) break;
        // A run of blanks counts as one separator. After trailing blanks this gives npos, which
        // ends the loop.
        start = text.find_first_not_of(" \t", blank);
    }
    return fields;
}

// One mark anywhere selects the letter form, even if the rest does not fit it: "05 35m" goes to
// splitAtUnitMarks and is refused there, as no mark follows the 05.
bool hasUnitMark(std::string_view text, const AxisSyntax& axis) {
    for (const auto& marks : axis.unitMarks) {
        for (std::string_view mark : marks) {
            if (text.find(mark) != std::string_view::npos) return true;
        }
    }
    return false;
}

AngleArgument refusal(std::string sentence) {
    AngleArgument argument;
    argument.problem = std::move(sentence);
    return argument;
}

AngleArgument readAngle(std::string_view typed, const AxisSyntax& axis) {
    const std::string shown = echoed(typed);
    std::string_view text = trimmed(typed);
    if (text.empty()) return refusal(std::string(axis.name) + " is missing: " + axis.examples);
    const auto malformed = [&] {
        return refusal(std::string(axis.name) + " \"" + shown +
                       "\" is not readable: " + axis.examples);
    };

    // The sign is kept apart from the fields because a first field of zero cannot carry it:
    // "-00:30:00" is 0.5 times -1, while a -0 with 30 minutes added would come out as +0.5.
    double sign = 1.0;
    if (startsWith(text, "-") || startsWith(text, "+") || startsWith(text, UnicodeMinus)) {
        const bool minus = text.front() != '+';
        text.remove_prefix(startsWith(text, UnicodeMinus) ? UnicodeMinus.size() : 1);
        // A negative RA is only out of range; it is still read, to say so.
        if (!axis.signAllowed && !minus) return malformed();
        sign = minus ? -1.0 : 1.0;
    }

    std::vector<std::string_view> fields;
    // The order of these tests matters. "5h 35m 17s" holds blanks as well as marks, so marks must
    // be looked for before blanks.
    if (text.find(':') != std::string_view::npos) {
        fields = splitAtColons(text);
        if (fields.size() > 3) return malformed();
    } else if (hasUnitMark(text, axis)) {
        if (!splitAtUnitMarks(text, axis, fields)) return malformed();
    } else if (text.find_first_of(" \t") != std::string_view::npos) {
        fields = splitAtBlanks(text);
        if (fields.size() > 3) return malformed();
    } else {
        fields.push_back(text);
    }

    // Fields count down by 60: hours or degrees, minutes, seconds.
    double magnitude = 0.0;
    double scale = 1.0;
    for (std::size_t index = 0; index < fields.size(); ++index) {
        const bool last = index + 1 == fields.size();
        double number = 0.0;
        // Only the last field may have a fraction: "05:35.5" is 5 + 35.5/60 = 5.5917, while
        // "05.5:35" is refused.
        if (!readNumber(fields[index], last, number)) return malformed();
        if (index > 0 && number >= 60.0)
            return refusal(std::string(axis.name) + " " + shown +
                           " has a minutes or seconds field of 60 or more");
        // "05:35:17" adds 5, 35/60 and 17/3600 to give 5.58806.
        magnitude += number * scale;
        scale /= 60.0;
    }

    const double value = sign * magnitude;
    // Judging the sum catches an excess in the small fields: an hour angle of "24:00:01" is
    // 24.00028 and out of range, though its first field alone would pass.
    if (!axis.inRange(value))
        return refusal(std::string(axis.name) + " " + shown + " is outside " + axis.rangeText);
    AngleArgument argument;
    // -0 from "-00:00:00" is plain 0.
    argument.value = value == 0.0 ? 0.0 : value;
    return argument;
}

}  // namespace

AngleArgument readRightAscension(std::string_view text) {
    return readAngle(text, RightAscensionSyntax);
}

AngleArgument readDeclination(std::string_view text) { return readAngle(text, DeclinationSyntax); }

AngleArgument readHourAngle(std::string_view text) { return readAngle(text, HourAngleSyntax); }

}  // namespace tolvane::cli
