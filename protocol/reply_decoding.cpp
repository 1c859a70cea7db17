/*
 * Turns fixed-width reply text into values by chaining small readers that each answer an optional.
 * A decoder checks the whole length first, cuts its fields with digitField, signedField or
 * digitAt, and passes those that need a range through within. An empty optional travels through
 * that chain, so the fields are tested together before any is dereferenced. Angles stay whole wire
 * units until they have passed, and only then become degrees or hours.
 */
#include "protocol/reply_decoding.h"

#include "protocol/wire_units.h"

namespace tolvane {
namespace {

constexpr long long UnitsPerDegree = 360000;
// A quarter circle is 32,400,000 units and a half circle 64,800,000, which fit eight digits; a
// full circle, 129,600,000, needs nine.
constexpr long long QuarterCircle = 90 * UnitsPerDegree;
constexpr long long HalfCircle = 180 * UnitsPerDegree;
constexpr long long FullCircle = 360 * UnitsPerDegree;

bool isDigit(char character) { return character >= '0' && character <= '9'; }

// The field's characters, all digits, as a number.
std::optional<long long> digitField(std::string_view reply, std::size_t position,
                                    std::size_t width) {
    // substr would quietly shorten a field that runs past the end, and a zero width would read as
    // 0.
    if (width == 0 || position + width > reply.size()) return std::nullopt;
    long long value = 0;
    for (const char character : reply.substr(position, width)) {
        if (!isDigit(character)) return std::nullopt;
        // Leading zeros are harmless: "007" gives 7. The widest field read here has nine digits,
        // far from overflowing.
        value = value * 10 + (character - '0');
    }
    return value;
}

// A sign, then digits filling the rest of the field.
std::optional<long long> signedField(std::string_view reply, std::size_t position,
                                     std::size_t width) {
    // A lone sign is no number, so at least one digit must follow it.
    if (width < 2 || position + width > reply.size()) return std::nullopt;
    const char sign = reply[position];
    if (sign != '+' && sign != '-') return std::nullopt;
    // Digits only from here, so "+-5" is refused and "-090" gives -90.
    const auto magnitude = digitField(reply, position + 1, width - 1);
    if (!magnitude) return std::nullopt;
    return sign == '-' ? -*magnitude : *magnitude;
}

std::optional<long long> within(std::optional<long long> value, long long lowest,
                                long long highest) {
    // Both ends belong to the range, and an empty value stays empty.
    if (!value || *value < lowest || *value > highest) return std::nullopt;
    return value;
}

std::optional<int> digitAt(std::string_view reply, std::size_t position) {
    const auto digit = digitField(reply, position, 1);
    if (!digit) return std::nullopt;
    return static_cast<int>(*digit);
}

}  // namespace

std::optional<StatusReply> decodeStatus(std::string_view reply) {
    // The exact length keeps every fixed position below inside the reply.
    if (reply.size() != static_cast<std::size_t>(StatusReplyLength)) return std::nullopt;
    const auto longitude = within(signedField(reply, 0, 9), -HalfCircle, HalfCircle);
    // Counted from the south pole: 0 to 180 degrees.
    const auto fromSouthPole = within(digitField(reply, 9, 8), 0, 2 * QuarterCircle);
    const auto gps = digitAt(reply, 17);
    const auto system = digitAt(reply, 18);
    const auto rate = digitAt(reply, 19);
    // Characters 20 and 22 are not decoded; they count only towards the length.
    const auto timeSource = digitAt(reply, 21);
    if (!longitude || !fromSouthPole || !gps || !system || !rate || !timeSource)
        return std::nullopt;
    // Taking off a quarter circle moves zero to the equator: 45,000,000 units are 125 degrees from
    // the pole, so latitude +35.
    return StatusReply{wire::unitsToDegrees(static_cast<double>(*longitude)),
                       wire::unitsToDegrees(static_cast<double>(*fromSouthPole - QuarterCircle)),
                       *gps,
                       *system,
                       *rate,
                       *timeSource};
}

std::optional<PositionReply> decodePosition(std::string_view reply) {
    if (reply.size() != static_cast<std::size_t>(PositionReplyLength)) return std::nullopt;
    const auto dec = within(signedField(reply, 0, 9), -QuarterCircle, QuarterCircle);
    // A full circle is accepted as it stands, not wrapped to 0.
    const auto ra = within(digitField(reply, 9, 9), 0, FullCircle);
    const auto pierSide = digitAt(reply, 18);
    if (!dec || !ra || !pierSide) return std::nullopt;
    return PositionReply{wire::unitsToHours(static_cast<double>(*ra)),
                         wire::unitsToDegrees(static_cast<double>(*dec)), *pierSide};
}

std::optional<MeridianReply> decodeMeridianTreatment(std::string_view reply) {
    if (reply.size() != static_cast<std::size_t>(MeridianReplyLength)) return std::nullopt;
    const auto treatment = digitAt(reply, 0);
    // Two digits can only give 0 to 99, so no range check follows.
    const auto degrees = digitField(reply, 1, 2);
    if (!treatment || !degrees) return std::nullopt;
    return MeridianReply{*treatment, static_cast<int>(*degrees)};
}

std::optional<int> decodeAltitudeLimit(std::string_view reply) {
    if (reply.size() != static_cast<std::size_t>(AltitudeLimitReplyLength)) return std::nullopt;
    // A sign and two digits, as the limit is set; three digits are read as well.
    const auto limit = isDigit(reply[0]) ? digitField(reply, 0, 3) : signedField(reply, 0, 3);
    // Three characters can hold more than a right angle: "+99" and "120" are refused, "-05" gives
    // -5.
    const auto degrees = within(limit, -90, 90);
    if (!degrees) return std::nullopt;
    return static_cast<int>(*degrees);
}

std::optional<ParkPositionReply> decodeParkPosition(std::string_view reply) {
    if (reply.size() != static_cast<std::size_t>(ParkPositionReplyLength)) return std::nullopt;
    // Altitude has no sign here, so it starts at the horizon; its eight digits and the azimuth's
    // nine fill the reply.
    const auto altitude = within(digitField(reply, 0, 8), 0, QuarterCircle);
    const auto azimuth = within(digitField(reply, 8, 9), 0, FullCircle);
    if (!altitude || !azimuth) return std::nullopt;
    return ParkPositionReply{wire::unitsToHours(static_cast<double>(*azimuth)),
                             wire::unitsToDegrees(static_cast<double>(*altitude))};
}

std::optional<TimeZoneReply> decodeTimeZone(std::string_view reply) {
    if (reply.size() != static_cast<std::size_t>(TimeZoneReplyLength)) return std::nullopt;
    // Whatever the mount holds is shown; the range binds only what is sent.
    const auto minutes = signedField(reply, 0, 4);
    const auto daylightSaving = digitAt(reply, 4);
    // The number only proves the form of the offset; its text is what goes out.
    if (!minutes || !daylightSaving) return std::nullopt;
    // The offset is exactly four characters, which getUtcOffsetAndDst relies on when it copies
    // them with their terminator.
    return TimeZoneReply{std::string(reply.substr(0, 4)), *daylightSaving == 1};
}

std::optional<std::string> decodeModelCode(std::string_view reply) {
    if (reply.size() != static_cast<std::size_t>(ModelCodeLength)) return std::nullopt;
    // A '#' closes other replies, so finding one here means the text is not a model code.
    for (const char character : reply)
        if (character < ' ' || character > '~' || character == '#') return std::nullopt;
    return std::string(reply);
}

}  // namespace tolvane
