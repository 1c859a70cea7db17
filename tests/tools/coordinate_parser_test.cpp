// The RA and Dec forms a person types, and the sentences for those that are refused.
#include <gtest/gtest.h>

#include <ostream>

#include "tools/tolvane/coordinate_parser.h"

namespace tolvane::cli {
namespace {

// Feeds typed angles to readRightAscension and readDeclination and checks the number or the
// sentence that comes back. Good texts run through one table per reader, in hours for RA and
// degrees for Dec. Refused texts share a table in which a flag picks the reader, because the two
// differ in units, sign and range. Expected values are written out as sums of degrees or hours,
// minutes and seconds.
struct GoodAngle {
    const char* text;
    double value;
};
// Names the case in test listings.
void PrintTo(const GoodAngle& angle, std::ostream* out) { *out << angle.text; }

class RightAscensionRead : public testing::TestWithParam<GoodAngle> {};

// ok() is asserted first, so a refused form stops with its sentence and its value is not compared.
TEST_P(RightAscensionRead, GivesHours) {
    const AngleArgument ra = readRightAscension(GetParam().text);
    ASSERT_TRUE(ra.ok()) << ra.problem;
    EXPECT_NEAR(ra.value, GetParam().value, 1e-12);
}

// Missing trailing fields count as zero: 12h30m and 12:30 are both 12 + 30/60 = 12.5. Outer blanks
// are ignored, several blanks separate like one, unit letters work in either case, and the last
// field may carry a fraction.
INSTANTIATE_TEST_SUITE_P(
    Forms, RightAscensionRead,
    testing::Values(GoodAngle{"05h35m17s", 5.0 + 35.0 / 60 + 17.0 / 3600},
                    GoodAngle{"05:35:17", 5.0 + 35.0 / 60 + 17.0 / 3600}, GoodAngle{"5.588", 5.588},
                    GoodAngle{"0", 0.0}, GoodAngle{"23:59:59.9", 23.0 + 59.0 / 60 + 59.9 / 3600},
                    GoodAngle{"12h30m", 12.5}, GoodAngle{"12:30", 12.5},
                    GoodAngle{"05h35m17.25s", 5.0 + 35.0 / 60 + 17.25 / 3600},
                    GoodAngle{" 6h ", 6.0},
                    // As planetarium programs print it.
                    GoodAngle{"5h35m17.3s", 5.0 + 35.0 / 60 + 17.3 / 3600},
                    GoodAngle{"05h 35m 17.3s", 5.0 + 35.0 / 60 + 17.3 / 3600},
                    GoodAngle{"05 35 17", 5.0 + 35.0 / 60 + 17.0 / 3600},
                    GoodAngle{"5  35", 5.0 + 35.0 / 60},
                    GoodAngle{"05H35M17S", 5.0 + 35.0 / 60 + 17.0 / 3600}));

// A separate fixture, because each suite built from GoodAngle has to call a different reader.
class DeclinationRead : public testing::TestWithParam<GoodAngle> {};

TEST_P(DeclinationRead, GivesDegrees) {
    const AngleArgument dec = readDeclination(GetParam().text);
    ASSERT_TRUE(dec.ok()) << dec.problem;
    EXPECT_NEAR(dec.value, GetParam().value, 1e-12);
}

// Adding the minutes to a signed degree number would turn −00:30:00 into +0.5, as −0 loses its
// sign; the expected value is −0.5. Typographic signs are covered next to ASCII ones: the true
// minus, prime marks, two apostrophes for seconds, and the ordinal º that looks like a degree
// sign. Both poles are included in the range.
INSTANTIATE_TEST_SUITE_P(
    Forms, DeclinationRead,
    testing::Values(GoodAngle{"-05d23m28s", -(5.0 + 23.0 / 60 + 28.0 / 3600)},
                    GoodAngle{"-05:23:28", -(5.0 + 23.0 / 60 + 28.0 / 3600)},
                    GoodAngle{"-5.391", -5.391},
                    GoodAngle{"+41:16:09", 41.0 + 16.0 / 60 + 9.0 / 3600},
                    // The sign covers the whole angle, also when the degrees are 0.
                    GoodAngle{"-00:30:00", -0.5}, GoodAngle{"-0d30m", -0.5},
                    GoodAngle{"−05:23:28", -(5.0 + 23.0 / 60 + 28.0 / 3600)},
                    GoodAngle{"-05°23'28\"", -(5.0 + 23.0 / 60 + 28.0 / 3600)},
                    GoodAngle{"-5°23′28″", -(5.0 + 23.0 / 60 + 28.0 / 3600)},
                    GoodAngle{"−5° 23′ 28.5″", -(5.0 + 23.0 / 60 + 28.5 / 3600)},
                    GoodAngle{"+41°16'09''", 41.0 + 16.0 / 60 + 9.0 / 3600},
                    GoodAngle{"-5°23′", -(5.0 + 23.0 / 60)}, GoodAngle{"90", 90.0},
                    GoodAngle{"-90:00:00", -90.0}, GoodAngle{"-0", 0.0},
                    GoodAngle{"-05 23 28", -(5.0 + 23.0 / 60 + 28.0 / 3600)},
                    GoodAngle{"-5º23′28″", -(5.0 + 23.0 / 60 + 28.0 / 3600)},
                    GoodAngle{"-05D23M28S", -(5.0 + 23.0 / 60 + 28.0 / 3600)}));

// rightAscension picks the reader; problem is the complete sentence it must give.
struct BadAngle {
    bool rightAscension;
    const char* text;
    const char* problem;
};
// The prefix shows which reader a case went to, which the text alone does not tell.
void PrintTo(const BadAngle& angle, std::ostream* out) {
    *out << (angle.rightAscension ? "RA " : "Dec ") << angle.text;
}

class AngleRefused : public testing::TestWithParam<BadAngle> {};

TEST_P(AngleRefused, SaysWhyInOneSentence) {
    const BadAngle& bad = GetParam();
    const AngleArgument read =
        bad.rightAscension ? readRightAscension(bad.text) : readDeclination(bad.text);
    // Only the sentence is compared. The value of a refused angle is left unchecked.
    EXPECT_EQ(read.problem, bad.problem);
}

// RA stops short of 24 while Dec includes 90, so 24 is refused but −90 needs one more arcsecond to
// fail. A field of exactly 60 is refused, not carried over. An RA of −1 is understood and out of
// range, whereas +5 is unreadable because RA takes no plus. A fraction is allowed in the last
// field only, units must come in falling order, and once units are used the last number needs one
// as well. Exponents, nan and inf do not count as numbers here.
INSTANTIATE_TEST_SUITE_P(
    Inputs, AngleRefused,
    testing::Values(
        BadAngle{false, "95", "Dec 95 is outside −90…+90"},
        BadAngle{false, "-90:00:01", "Dec -90:00:01 is outside −90…+90"},
        BadAngle{true, "24", "RA 24 is outside 0…24 hours"},
        BadAngle{true, "25h", "RA 25h is outside 0…24 hours"},
        BadAngle{true, "-1", "RA -1 is outside 0…24 hours"},
        BadAngle{true, "05h61m", "RA 05h61m has a minutes or seconds field of 60 or more"},
        BadAngle{true, "1 2 3 4",
                 "RA \"1 2 3 4\" is not readable: write it as 05h35m17s, 05:35:17 or 5.588 (hours)"},
        // What the person typed comes back escaped, and cut.
        BadAngle{true, "\x1b[2J",
                 "RA \"\\x1b[2J\" is not readable: write it as 05h35m17s, 05:35:17 or 5.588 "
                 "(hours)"},
        BadAngle{true,
                 "0123456789012345678901234567890123456789012345678901234567890123456789",
                 "RA \"012345678901234567890123456789012345678901234567890123456789…\" is not "
                 "readable: write it as 05h35m17s, 05:35:17 or 5.588 (hours)"},
        BadAngle{false, "10:20:60", "Dec 10:20:60 has a minutes or seconds field of 60 or more"},
        BadAngle{true, "", "RA is missing: write it as 05h35m17s, 05:35:17 or 5.588 (hours)"},
        BadAngle{true, "5h35x",
                 "RA \"5h35x\" is not readable: write it as 05h35m17s, 05:35:17 or 5.588 (hours)"},
        BadAngle{true, "+5",
                 "RA \"+5\" is not readable: write it as 05h35m17s, 05:35:17 or 5.588 (hours)"},
        BadAngle{true, "05:35.5:17",
                 "RA \"05:35.5:17\" is not readable: write it as 05h35m17s, 05:35:17 or 5.588 "
                 "(hours)"},
        BadAngle{true, "1:2:3:4",
                 "RA \"1:2:3:4\" is not readable: write it as 05h35m17s, 05:35:17 or 5.588 "
                 "(hours)"},
        BadAngle{true, "05m35h",
                 "RA \"05m35h\" is not readable: write it as 05h35m17s, 05:35:17 or 5.588 "
                 "(hours)"},
        BadAngle{false, "05d23m28",
                 "Dec \"05d23m28\" is not readable: write it as -05d23m28s, -05:23:28 or -5.391 "
                 "(degrees)"},
        BadAngle{false, "--5",
                 "Dec \"--5\" is not readable: write it as -05d23m28s, -05:23:28 or -5.391 "
                 "(degrees)"},
        BadAngle{false, "1e1",
                 "Dec \"1e1\" is not readable: write it as -05d23m28s, -05:23:28 or -5.391 "
                 "(degrees)"},
        BadAngle{false, "nan",
                 "Dec \"nan\" is not readable: write it as -05d23m28s, -05:23:28 or -5.391 "
                 "(degrees)"},
        BadAngle{false, "inf",
                 "Dec \"inf\" is not readable: write it as -05d23m28s, -05:23:28 or -5.391 "
                 "(degrees)"},
        BadAngle{false, "5.",
                 "Dec \"5.\" is not readable: write it as -05d23m28s, -05:23:28 or -5.391 "
                 "(degrees)"},
        BadAngle{false, "12::",
                 "Dec \"12::\" is not readable: write it as -05d23m28s, -05:23:28 or -5.391 "
                 "(degrees)"},
        BadAngle{false, "-5″23′28°",
                 "Dec \"-5″23′28°\" is not readable: write it as -05d23m28s, -05:23:28 or -5.391 "
                 "(degrees)"},
        BadAngle{false, "-5° 23′ 28",
                 "Dec \"-5° 23′ 28\" is not readable: write it as -05d23m28s, -05:23:28 or -5.391 "
                 "(degrees)"},
        BadAngle{false, "5h",
                 "Dec \"5h\" is not readable: write it as -05d23m28s, -05:23:28 or -5.391 "
                 "(degrees)"}));

}  // namespace
}  // namespace tolvane::cli
