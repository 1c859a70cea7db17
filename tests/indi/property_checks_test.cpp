/*
 * Checks the driver's decisions on client requests as plain function calls, with no server or
 * mount. The message checks take parallel arrays of names and values, as INDI's dispatch hands
 * them over, and answer with a sentence that is empty when the message is accepted. Their fixture
 * builds the property vectors whose names, ranges and switch rule they are judged against. The
 * remaining tests cover sky separation, the custom rate's limits, picking a switch, and a settings
 * store that reads and writes a DriverSettings shared with its owner.
 */
#include <gtest/gtest.h>
#include <indidevapi.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "indi/driver_settings.h"
#include "indi/message_guard.h"
#include "indi/property_checks.h"
#include "indi/switch_choice.h"

namespace tolvane::indi {
namespace {

// NaN compares false with every number, so a plain test for below minimum or above maximum would
// let it through.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The door on vectors shaped as INDI's: the coordinates, a one-of-many switch, a text.
class MessageGuard : public ::testing::Test {
protected:
    MessageGuard() {
        // These limits, 0 to 24 hours and -90 to 90 degrees, are what the number cases below are
        // measured against.
        IUFillNumber(&coordinates[0], "RA", "RA", "%f", 0, 24, 0, 0);
        IUFillNumber(&coordinates[1], "DEC", "Dec", "%f", -90, 90, 0, 0);
        IUFillNumberVector(&coordinatesVector, coordinates, 2, "Tolvane", "EQUATORIAL_EOD_COORD",
                           "", "", IP_RW, 0, IPS_IDLE);
        IUFillSwitch(&park[0], "PARK", "", ISS_OFF);
        IUFillSwitch(&park[1], "UNPARK", "", ISS_ON);
        IUFillSwitchVector(&parkVector, park, 2, "Tolvane", "TELESCOPE_PARK", "", "", IP_RW,
                           ISR_1OFMANY, 0, IPS_IDLE);
        IUFillText(&port[0], "PORT", "", "");
        IUFillTextVector(&portVector, port, 1, "Tolvane", "DEVICE_PORT", "", "", IP_RW, 0,
                         IPS_IDLE);
    }
    // INDI keeps an IText's string on the C heap, so it is released with free and not delete; a
    // null pointer does no harm.
    ~MessageGuard() override { std::free(port[0].text); }

    // The vectors point into these arrays and do not copy them, so both live in the fixture
    // together.
    INumber coordinates[2]{};
    INumberVectorProperty coordinatesVector{};
    ISwitch park[2]{};
    ISwitchVectorProperty parkVector{};
    IText port[1]{};
    ITextVectorProperty portVector{};
};

// Both ends of a range are accepted: 24.0 passes and 24.001 does not. A pair must be complete by
// name and not just by count: {ra, ra} has two entries but lacks DEC, so it is refused.
TEST_F(MessageGuard, ANumberMessageIsWholeInRangeAndNamed) {
    char ra[] = "RA";
    char dec[] = "DEC";
    char bogus[] = "BOGUS";
    const struct {
        std::vector<char*> names;
        std::vector<double> values;
        bool accepted;
    } cases[] = {
        {{ra, dec}, {0.0, -90.0}, true},  {{ra, dec}, {24.0, 90.0}, true},
        {{ra, dec}, {-0.001, 0.0}, false}, {{ra, dec}, {24.001, 0.0}, false},
        {{ra, dec}, {5.0, 90.01}, false},  {{ra, dec}, {NaN, 0.0}, false},
        {{ra, dec}, {5.0, INFINITY}, false}, {{ra}, {5.0}, false},
        {{ra, ra}, {5.0, 6.0}, false},     {{ra, bogus}, {5.0, 6.0}, false},
        {{}, {}, false},
    };
    for (const auto& c : cases) {
        // The count comes from the names, so every case needs as many values as names.
        const std::string problem = numberMessageProblem(
            coordinatesVector, c.values.data(), const_cast<char**>(c.names.data()),
            static_cast<int>(c.names.size()), needsEveryElement("EQUATORIAL_EOD_COORD"));
        EXPECT_EQ(problem.empty(), c.accepted) << problem;
    }
}

TEST_F(MessageGuard, OneSwitchOnOfAOneOfManyAndTextsOfABoundedLength) {
    char parkName[] = "PARK";
    char unpark[] = "UNPARK";
    char* both[] = {parkName, unpark};
    ISState on[] = {ISS_ON, ISS_ON};
    // The vector is ISR_1OFMANY, so two switches on at once contradict its rule even though both
    // names are known.
    EXPECT_NE(switchMessageProblem(parkVector, on, both, 2), "");
    ISState one[] = {ISS_ON, ISS_OFF};
    EXPECT_EQ(switchMessageProblem(parkVector, one, both, 2), "");

    char portName[] = "PORT";
    char* names[] = {portName};
    // The limit is inclusive: LongestText characters pass and one more is refused. The strings are
    // named variables because the arrays below keep only pointers into them.
    std::string longest(LongestText, 'x');
    std::string longer(LongestText + 1, 'x');
    char* fits[] = {longest.data()};
    char* overflows[] = {longer.data()};
    EXPECT_EQ(textMessageProblem(portVector, fits, names, 1, false), "");
    EXPECT_NE(textMessageProblem(portVector, overflows, names, 1, false), "");
    char* missing[] = {nullptr};
    EXPECT_NE(textMessageProblem(portVector, missing, names, 1, false), "");
}

TEST(SeparationDegrees, IsTheAngleOnTheSky) {
    EXPECT_NEAR(separationDegrees(5.0, 30.0, 5.0, 30.0), 0.0, 1e-9);
    // RA is in hours and the result in degrees: 6 h on the equator is 6 x 15 = 90.
    EXPECT_NEAR(separationDegrees(0.0, 0.0, 6.0, 0.0), 90.0, 1e-9);
    EXPECT_NEAR(separationDegrees(3.0, 90.0, 15.0, 89.0), 1.0, 1e-9)
        << "near the pole, RA counts little";
    // RA wraps at 24 h: from 23.9 to 0.1 is 0.2 h, or 3 degrees, not 23.8 h the other way.
    EXPECT_NEAR(separationDegrees(23.9, 0.0, 0.1, 0.0), 3.0, 1e-9);
}

TEST(CustomRateProblem, TheMountHasNoDecRateAndARatioItCanSend) {
    EXPECT_EQ(customRateProblem(14.0, 0.0), "");
    EXPECT_NE(customRateProblem(15.0, 0.5).find("no Dec tracking rate"), std::string::npos);
    EXPECT_NE(customRateProblem(0.0, 0.0), "") << "would stop tracking instead";
    // Rates are in arcseconds per second: 151 over the sidereal 15.04 is about 10.04, which needs
    // two digits before the point.
    EXPECT_NE(customRateProblem(151.0, 0.0), "") << "a ratio of 10 does not print in the field";
    EXPECT_NE(customRateProblem(NaN, 0.0), "");
}

TEST(SwitchChoice, TheLastSwitchOnWinsAndAnUnknownNameIsRefused) {
    ISwitch elements[2] = {};
    std::snprintf(elements[0].name, sizeof elements[0].name, "PARK");
    std::snprintf(elements[1].name, sizeof elements[1].name, "UNPARK");
    ISwitchVectorProperty property{};
    // Only the names, the array and its length are filled in; the zeroed rest is enough for the
    // choice.
    property.sp = elements;
    property.nsp = 2;
    char park[] = "PARK";
    char unpark[] = "UNPARK";
    char bogus[] = "BOGUS";
    char* names[] = {park, unpark};
    ISState states[] = {ISS_OFF, ISS_ON};
    // The answer is an index into the property's elements: UNPARK is the second, hence 1, and -1
    // stands for no switch on.
    EXPECT_EQ(switchChoice(property, states, names, 2).on, 1);
    ISState none[] = {ISS_OFF, ISS_OFF};
    EXPECT_EQ(switchChoice(property, none, names, 2).on, -1);
    char* unknown[] = {park, bogus};
    const SwitchChoice refused = switchChoice(property, states, unknown, 2);
    // The refusal names the element, so the client's mistake can be read from the message.
    EXPECT_EQ(refused.problem, "unknown switch BOGUS");
}

TEST(DriverSettingsStore, ThePortAndThePushChoiceAreTheDriversProperties) {
    // Shared with the store, so a change made here directly shows in its next read, and a write
    // through the store shows here.
    auto settings = std::make_shared<DriverSettings>();
    DriverSettingsStore store(settings);
    char buffer[64];
    // With portName empty the caller's default, COM1, is handed back; once a port is set, the
    // default is ignored.
    EXPECT_EQ(store.readText("Tolvane", "PortName", "COM1", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "COM1") << "no port chosen yet";
    settings->portName = "/dev/ttyUSB0";
    store.readText("Tolvane", "PortName", "COM1", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "/dev/ttyUSB0");
    int zero = 0;
    // readInt returns the value itself and not a status: 0 while the push is off, 1 once it is on.
    EXPECT_EQ(store.readInt("Tolvane", "SetDateTimeData", zero), 0);
    settings->pushClockAndSiteAtLink = true;
    EXPECT_EQ(store.readInt("Tolvane", "SetDateTimeData", zero), 1);
    int one = 1;
    EXPECT_EQ(store.writeInt("Tolvane", "Other", one), UnknownSettingsKey)
        << "nothing is lost silently";
    EXPECT_EQ(store.writeText("Tolvane", "PortName", "/dev/ttyS1"), 0);
    EXPECT_EQ(settings->portName, "/dev/ttyS1");
    // The speed a port linked at is kept for the driver's life.
    EXPECT_EQ(store.writeText("Tolvane", "LinkSpeed-0a1b2c3d", "9600 /dev/ttyS1"), 0);
    // Link speeds are kept by key: the one written reads back, and another key still gives the
    // caller's default.
    store.readText("Tolvane", "LinkSpeed-0a1b2c3d", "", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "9600 /dev/ttyS1");
    store.readText("Tolvane", "LinkSpeed-99999999", "", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "");
}

}  // namespace
}  // namespace tolvane::indi
