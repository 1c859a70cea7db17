// Any bytes, fed straight to the reply decoders: nothing may crash or read out of
// bounds, and whatever a decoder answers must be a value the mount can report.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "protocol/reply_decoding.h"
#include "protocol/utc_offset_range.h"

namespace {

// Aborting turns a wrong value into a crash that the fuzzing engine reports with its input. Unlike
// assert, it also works when NDEBUG is defined.
void expect(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "decoded out of range: %s\n", what);
    std::abort();
}

// Both ends are included, so 24.0 hours passes a range of 0 to 24. NaN and the infinities fail.
bool between(double value, double lowest, double highest) {
    return std::isfinite(value) && value >= lowest && value <= highest;
}

bool isDigitValue(int value) { return value >= 0 && value <= 9; }

}  // namespace

// The view covers the engine's own buffer, with no terminating null after the last byte. Each
// decoder gets the same bytes, and refusing them is a valid outcome: only an answer that is given
// gets checked.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    using namespace tolvane;

    if (const auto status = decodeStatus(reply)) {
        expect(between(status->longitudeDegrees, -180.0, 180.0), "status longitude");
        expect(between(status->latitudeDegrees, -90.0, 90.0), "status latitude");
        expect(isDigitValue(status->gpsState) && isDigitValue(status->systemState) &&
                   isDigitValue(status->trackingRateCode) && isDigitValue(status->timeSource),
               "status digits");
    }
    if (const auto position = decodePosition(reply)) {
        expect(between(position->raHours, 0.0, 24.0), "position RA");
        expect(between(position->decDegrees, -90.0, 90.0), "position Dec");
        expect(isDigitValue(position->pierSide), "pier side");
    }
    if (const auto meridian = decodeMeridianTreatment(reply)) {
        expect(isDigitValue(meridian->treatment), "meridian treatment");
        // Two decimal digits at most and no sign: 0 and 99 pass, 100 and -1 abort.
        expect(meridian->degreesPastMeridian >= 0 && meridian->degreesPastMeridian <= 99,
               "degrees past the meridian");
    }
    if (const auto limit = decodeAltitudeLimit(reply))
        expect(*limit >= -90 && *limit <= 90, "altitude limit");
    if (const auto park = decodeParkPosition(reply)) {
        expect(between(park->azimuthHours, 0.0, 24.0), "park azimuth");
        // The lower bound is the horizon here, unlike the declination above, which may go down to
        // -90.
        expect(between(park->altitudeDegrees, 0.0, 90.0), "park altitude");
    }
    // The length is tested first, so the text is judged only when it has exactly four characters.
    // Any verdict other than Malformed is accepted.
    if (const auto zone = decodeTimeZone(reply))
        expect(zone->utcOffset.size() == 4 && judgeUtcOffset(zone->utcOffset.c_str()) !=
                                                   UtcOffsetVerdict::Malformed,
               "UTC offset text");
    if (const auto model = decodeModelCode(reply)) expect(model->size() == 4, "model code");
    return 0;
}
