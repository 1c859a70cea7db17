#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "indi/driver_settings.h"
#include "indi/property_checks.h"
#include "indi/switch_choice.h"

namespace tolvane::indi {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

TEST(EquatorialProblem, RefusesWhatTheMountCannotPointAt) {
    const struct {
        double ra;
        double dec;
        bool accepted;
    } cases[] = {
        {0.0, -90.0, true},   {23.999, 90.0, true},   {12.5, 0.0, true},    {-0.001, 0.0, false},
        {24.0, 0.0, false},   // the plug-in's sky ends before 24 h
        {24.001, 0.0, false}, {5.0, 90.01, false},    {5.0, -90.01, false}, {NaN, 0.0, false},
        {5.0, NaN, false},    {INFINITY, 0.0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(equatorialProblem(c.ra, c.dec).empty(), c.accepted) << c.ra << " " << c.dec;
}

TEST(CustomRateProblem, TheMountHasNoDecRateAndARatioItCanSend) {
    EXPECT_EQ(customRateProblem(14.0, 0.0), "");
    EXPECT_NE(customRateProblem(15.0, 0.5).find("no Dec tracking rate"), std::string::npos);
    EXPECT_NE(customRateProblem(0.0, 0.0), "") << "would stop tracking instead";
    EXPECT_NE(customRateProblem(151.0, 0.0), "") << "a ratio of 10 does not print in the field";
    EXPECT_NE(customRateProblem(NaN, 0.0), "");
}

TEST(RelinkDelay, DoublesFromOneSecondToSixteen) {
    const int expected[] = {1000, 2000, 4000, 8000, 16000, 16000, 16000};
    for (int attempt = 0; attempt < 7; ++attempt)
        EXPECT_EQ(relinkDelayMs(attempt), expected[attempt]);
}

TEST(SwitchChoice, TheLastSwitchOnWinsAndAnUnknownNameIsRefused) {
    ISwitch elements[2] = {};
    std::snprintf(elements[0].name, sizeof elements[0].name, "PARK");
    std::snprintf(elements[1].name, sizeof elements[1].name, "UNPARK");
    ISwitchVectorProperty property{};
    property.sp = elements;
    property.nsp = 2;
    char park[] = "PARK";
    char unpark[] = "UNPARK";
    char bogus[] = "BOGUS";
    char* names[] = {park, unpark};
    ISState states[] = {ISS_OFF, ISS_ON};
    EXPECT_EQ(switchChoice(property, states, names, 2).on, 1);
    ISState none[] = {ISS_OFF, ISS_OFF};
    EXPECT_EQ(switchChoice(property, none, names, 2).on, -1);
    char* unknown[] = {park, bogus};
    const SwitchChoice refused = switchChoice(property, states, unknown, 2);
    EXPECT_EQ(refused.problem, "unknown switch BOGUS");
}

TEST(DriverSettingsStore, ThePortAndThePushChoiceAreTheDriversProperties) {
    auto settings = std::make_shared<DriverSettings>();
    DriverSettingsStore store(settings);
    char buffer[64];
    EXPECT_EQ(store.readText("Tolvane", "PortName", "COM1", buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "COM1") << "no port chosen yet";
    settings->portName = "/dev/ttyUSB0";
    store.readText("Tolvane", "PortName", "COM1", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "/dev/ttyUSB0");
    int zero = 0;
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
    store.readText("Tolvane", "LinkSpeed-0a1b2c3d", "", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "9600 /dev/ttyS1");
    store.readText("Tolvane", "LinkSpeed-99999999", "", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "");
}

}  // namespace
}  // namespace tolvane::indi
