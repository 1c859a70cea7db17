/*
 * Checks that readTypedNumber() takes one optional sign, with U+2212 as good as the ASCII minus,
 * and a closing degree mark only where the unit is degrees, and that it refuses doubled signs,
 * missing digits and a trailing space.
 */
#include "host/typed_number.h"

#include <gtest/gtest.h>

namespace tolvane::host {
namespace {

TEST(TypedNumber, TakesTheMarksPeopleTypeAndNothingElse) {
    const struct {
        const char* text;
        Unit unit;
        bool read;
        double number;
    } cases[] = {
        {"-2.5", Unit::None, true, -2.5},
        {"\u22122.5", Unit::None, true, -2.5},
        {"+2.5", Unit::None, true, 2.5},
        {"\u22122.5\u00B0", Unit::Degrees, true, -2.5},
        {"48.1\u00BA", Unit::Degrees, true, 48.1},
        {"48.1\u00B0", Unit::None, false, 0.0},  // a rate has no degrees
        {"\u2212\u22122", Unit::None, false, 0.0},
        {"+-2", Unit::None, false, 0.0},
        {"-", Unit::None, false, 0.0},
        {"\u00B0", Unit::Degrees, false, 0.0},
        {"2.5 ", Unit::None, false, 0.0},
        {"", Unit::None, false, 0.0},
    };
    for (const auto& c : cases) {
        double number = 0.0;
        EXPECT_EQ(readTypedNumber(c.text, number, c.unit), c.read) << c.text;
        // After a refusal the number is not checked, so the 0.0 in those rows is only a filler.
        if (c.read) {
            EXPECT_DOUBLE_EQ(number, c.number) << c.text;
        }
    }
}

}  // namespace
}  // namespace tolvane::host
