/*
 * Checks the conversions between an instant and calendar fields, in UTC and in a local zone. One
 * fixed instant is used throughout, so the results do not depend on the clock.
 */
#include <windows.h>

#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

#include "host/civil_time.h"

namespace tolvane {
namespace {

TEST(WindowsCivilTime, UtcFieldsAndTheirInstantAgree) {
    // 2026-03-29T01:30:00Z, an hour of some zones' change to summer time.
    const std::time_t when = 1774747800;
    std::tm fields{};
    ASSERT_TRUE(host::utcFields(when, fields));
    // std::tm counts years from 1900 and months from 0, so 2026 is 126 and March is 2.
    EXPECT_EQ(126, fields.tm_year);
    EXPECT_EQ(2, fields.tm_mon);
    EXPECT_EQ(29, fields.tm_mday);
    EXPECT_EQ(1, fields.tm_hour);
    EXPECT_EQ(30, fields.tm_min);
    EXPECT_EQ(when, host::instantOfUtcFields(fields));
}

// TZ counts hours west of Greenwich, the opposite sign to the offset expected: AAA-2 lies two
// hours east, +7200 s, and BBB5 five hours west, -18000 s.
TEST(WindowsCivilTime, TheLocalOffsetIsTheZonesEastOfUtc) {
    const char* before = std::getenv("TZ");
    // A copy, because the pointer from getenv need not stay good once _putenv_s changes the
    // variable.
    const std::string kept = before != nullptr ? before : "";
    for (const auto& [zone, offset] : {std::pair{"AAA-2", 7200L}, std::pair{"BBB5", -18000L}}) {
        ::_putenv_s("TZ", zone);
        ::_tzset();
        std::tm fields{};
        long utcOffset = 0;
        ASSERT_TRUE(host::localFields(1774747800, fields, utcOffset)) << zone;
        EXPECT_EQ(offset, utcOffset) << zone;
    }
    ::_putenv_s("TZ", kept.c_str());
    ::_tzset();
}

}  // namespace
}  // namespace tolvane
