// The checks that need a list from the driver or stand apart from the command line.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "protocol/mount_controller.h"
#include "tools/tolvane/argument_checks.h"

namespace tolvane::cli {
namespace {

// Holds the argument checks to the driver's own view of what is valid. The rates come from a
// MountController built at start-up, so the names shown in help, the names readJogRate accepts and
// the indexes it returns are compared with one list. The other tests pass literals straight to a
// check and compare the value it returns or the sentence with which it refuses.
std::vector<std::string> driverRates() {
    const MountController controller;
    return {std::begin(controller.jogRateNames), std::end(controller.jogRateNames)};
}
const std::vector<std::string> DriverRates = driverRates();

// Help and Tab offer the rates the driver takes.
TEST(JogRates, TheCommandNamesTheDriversRates) { EXPECT_EQ(JogRateNames, DriverRates); }

struct RateCase {
    const char* text;
    int index;  // -1: refused
};
// The quotes make the empty case and the trailing blank of "2x " visible in a test listing.
void PrintTo(const RateCase& rate, std::ostream* out) { *out << "\"" << rate.text << "\""; }

class JogRateRead : public testing::TestWithParam<RateCase> {};

TEST_P(JogRateRead, ByNameOrIndex) {
    const auto rate = readJogRate(GetParam().text, DriverRates);
    if (GetParam().index < 0) {
        EXPECT_EQ(rate.problem, std::string("rate \"") + GetParam().text +
                                    "\" is not one of 1x, 2x, 8x, 16x, 64x, 128x or 256x nor an "
                                    "index 0–6");
    } else {
        ASSERT_TRUE(rate.ok()) << rate.problem;
        EXPECT_EQ(rate.value, GetParam().index);
    }
}

// Names match in either case and an index must be a whole number from 0 to 6. "3x" is refused
// although 3 alone is an index, and "2x " because blanks are not trimmed.
INSTANTIATE_TEST_SUITE_P(Inputs, JogRateRead,
                         testing::Values(RateCase{"1x", 0}, RateCase{"256x", 6}, RateCase{"16X", 3},
                                         RateCase{"0", 0}, RateCase{"6", 6}, RateCase{"7", -1},
                                         RateCase{"-1", -1}, RateCase{"3x", -1},
                                         RateCase{"1.5", -1}, RateCase{"", -1},
                                         RateCase{"2x ", -1}));

TEST(JogDirection, TakesShortAndLongNamesInTheDriversOrder) {
    const std::pair<const char*, int> names[] = {{"n", 0}, {"S", 1}, {"east", 2}, {"West", 3}};
    for (const auto& [text, direction] : names) {
        const auto read = readJogDirection(text);
        ASSERT_TRUE(read.ok()) << text;
        EXPECT_EQ(read.value, direction) << text;
    }
    EXPECT_EQ(readJogDirection("ne").problem, "direction \"ne\" is not one of n, s, e, w");
}

// The ratio is 1 − rate / 15.0410681, the sidereal rate. 15.0395 gives about 0.000104, just above
// the limit of 0.0001; 15.0396 gives about 0.000098, just below it.
TEST(CustomRate, RefusesRatiosThatDoNotFitTheMountsFieldOrWouldStopTracking) {
    EXPECT_EQ(customRateProblem(0.0), "");
    EXPECT_EQ(customRateProblem(15.0395), "");  // the slowest rate the mount is sent
    // The driver stops tracking below a ratio of 0.0001: that is track off, not a rate.
    EXPECT_NE(customRateProblem(15.0396).find("would stop tracking"), std::string::npos);
    EXPECT_NE(customRateProblem(15.0410681).find("would stop tracking"), std::string::npos);
    EXPECT_NE(customRateProblem(30.0).find("would stop tracking"), std::string::npos);
    // −135.36 gives a ratio of about 9.9994 and −135.37 about 10.00003, so the range ends where
    // the ratio reaches 10.
    EXPECT_EQ(customRateProblem(-135.36), "");
    EXPECT_NE(customRateProblem(-135.37), "");
}

TEST(OnOff, ReadsTheUsualWords) {
    EXPECT_TRUE(readOnOff("on").value);
    EXPECT_TRUE(readOnOff("YES").value);
    EXPECT_FALSE(readOnOff("off").value);
    EXPECT_TRUE(readOnOff("0").ok());
    EXPECT_EQ(readOnOff("maybe").problem, "\"maybe\" is neither on nor off");
}

TEST(Duration, IsPositiveFiniteAndBounded) {
    EXPECT_DOUBLE_EQ(readDuration("2.5", "jog time", 300.0).value, 2.5);
    EXPECT_TRUE(readDuration("300", "jog time", 300.0).ok());
    // nan is read as a number and then fails the range check, so it gets the same sentence as zero
    // and not the one for unreadable text.
    EXPECT_EQ(readDuration("-0", "jog time", 300.0).problem, "jog time -0 must be above 0 seconds");
    EXPECT_EQ(readDuration("nan", "jog time", 300.0).problem,
              "jog time nan must be above 0 seconds");
    EXPECT_EQ(readDuration("2s", "jog time", 300.0).problem,
              "jog time \"2s\" is not a number of seconds");
}

}  // namespace
}  // namespace tolvane::cli
