/*
 * Checks the facade's answers on site, time and zone, and its lending of GUI loaders, against
 * fixed inputs. The time tests inject a wall clock that returns a set instant and, where local
 * time counts, hold the TZ variable for one scope, so results do not depend on the machine or the
 * day. The loader tests give the facade a factory whose products count themselves in and out, then
 * ask for loaders and give them back through numbered requests. That count shows when a loader is
 * really destroyed, on release or with the facade itself.
 */
#include "host/sky_facade.h"

#include <cstdlib>
#include <ctime>
#include <map>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

namespace tolvane::host {
namespace {

using std::chrono::milliseconds;
using std::chrono::system_clock;

system_clock::time_point atUnixMs(long long ms) {
    return system_clock::time_point(milliseconds(ms));
}

constexpr long long Summer2026Noon = 1782907200000;  // 2026-07-01T12:00:00Z
constexpr long long Winter2026Noon = 1768478400250;  // 2026-01-15T12:00:00.25Z

// Sets TZ for the whole process and puts the old state back on leaving the scope, so later tests
// see the zone they started with. The C library takes up a changed TZ at tzset, hence the call
// after each change.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* rule) {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        // The text is copied because setenv may invalidate the pointer from getenv. had_ is kept
        // apart from it, since an unset TZ and an empty one are different states to restore.
        if (had_) old_ = old;
        ::setenv("TZ", rule, 1);
        ::tzset();
    }
    ~ScopedTimeZone() {
        if (had_) {
            ::setenv("TZ", old_.c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

private:
    bool had_ = false;
    std::string old_;
};

// Sites go in with east positive and come out with west positive: 18.0686 reads back as -18.0686,
// and -70.65 as 70.65. Latitude keeps its sign. Before a site is set both read 0.0, so hasSite is
// what tells that from a real site at 0, 0.
TEST(SkyFacade, AnswersTheEastLongitudeWestPositive) {
    SkyFacade facade;
    EXPECT_FALSE(facade.hasSite());
    EXPECT_EQ(0.0, facade.latitude());
    EXPECT_EQ(0.0, facade.longitude());

    facade.setSite({59.3293, 18.0686});
    EXPECT_TRUE(facade.hasSite());
    EXPECT_DOUBLE_EQ(59.3293, facade.latitude());
    EXPECT_DOUBLE_EQ(-18.0686, facade.longitude());

    facade.setSite({-33.86, -70.65});
    EXPECT_DOUBLE_EQ(-33.86, facade.latitude());
    EXPECT_DOUBLE_EQ(70.65, facade.longitude());
}

// The Unix epoch is Julian date 2440587.5 and a day is 86400000 ms, so 43200000 ms adds half a day
// and gives 2440588.0.
TEST(SkyFacade, JulianDateOfKnownInstants) {
    SkyFacade facade;
    const std::pair<long long, double> cases[] = {
        {946728000000, 2451545.0},   // 2000-01-01T12:00Z
        {1677283200000, 2460000.5},  // 2023-02-25T00:00Z
        {0, 2440587.5},
        {43200000, 2440588.0},
    };
    for (const auto& [unixMs, julian] : cases) {
        // The init capture copies the value under a new name, because C++17 does not let a lambda
        // capture a structured binding directly.
        facade.setWallClock([ms = unixMs] { return atUnixMs(ms); });
        EXPECT_DOUBLE_EQ(julian, facade.julianDate()) << unixMs;
    }
}

// Rules in POSIX form need no time-zone database.
TEST(SkyFacade, TimeZoneIsTheStandardOffsetAndSummerTimeComesFromTheSystem) {
    struct Case {
        const char* rule;
        long long unixMs;
        double timeZone;
        int daylightSaving;
        int hour;
    };
    // POSIX offsets count west as positive, so CET-1 is zone +1.0 and EST5 is -5.0. timeZone stays
    // at the standard offset in summer and the flag carries the extra hour: New York at noon UTC
    // in July is 12 - 5 + 1 = 8.
    const Case cases[] = {
        {"CET-1CEST,M3.5.0,M10.5.0/3", Summer2026Noon, 1.0, 1, 14},
        {"CET-1CEST,M3.5.0,M10.5.0/3", Winter2026Noon, 1.0, 0, 13},
        {"EST5EDT,M3.2.0,M11.1.0", Summer2026Noon, -5.0, 1, 8},
        {"AEST-10AEDT,M10.1.0,M4.1.0/3", Winter2026Noon, 10.0, 1, 23},
        {"IST-5:30", Summer2026Noon, 5.5, 0, 17},
        {"UTC0", Summer2026Noon, 0.0, 0, 12},
    };
    for (const auto& c : cases) {
        ScopedTimeZone zone(c.rule);
        SkyFacade facade;
        facade.setWallClock([ms = c.unixMs] { return atUnixMs(ms); });
        // minute and dst start at -1 because 0 is a right answer in many rows and must be seen to
        // have been written.
        int year = 0, month = 0, day = 0, hour = 0, minute = -1, dst = -1;
        double second = -1;
        EXPECT_DOUBLE_EQ(c.timeZone, facade.timeZone()) << c.rule;
        ASSERT_EQ(0, facade.localDateTime(year, month, day, hour, minute, second, dst));
        EXPECT_EQ(c.daylightSaving, dst) << c.rule;
        EXPECT_EQ(c.hour, hour) << c.rule;
        EXPECT_EQ(2026, year);
        // Months count from 1. Even the furthest row, 23 h in the AEST rule, stays on the same
        // date as UTC, so the day depends on the instant alone.
        EXPECT_EQ(c.unixMs == Summer2026Noon ? 7 : 1, month);
        EXPECT_EQ(c.unixMs == Summer2026Noon ? 1 : 15, day);
        // Wrapping one side in std::string compares the text, where two const char pointers would
        // compare addresses.
        EXPECT_EQ(c.rule == std::string("IST-5:30") ? 30 : 0, minute);
    }
}

// The two overrides work separately. With only the zone set to -5, the system's summer time still
// counts, so noon UTC gives 12 - 5 + 1 = 8; with only summer time turned off, the system's +1
// remains and gives 13.
TEST(SkyFacade, OverridesReplaceTheSystemsTimeZoneAndSummerTime) {
    ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    struct Case {
        const char* what;
        bool overrideZone;
        double zoneHours;
        bool overrideDst;
        bool dst;
        double timeZone;
        int daylightSaving;
        int hour;
    };
    const Case cases[] = {
        {"summer time off", false, 0, true, false, 1.0, 0, 13},
        {"zone only", true, -5.0, false, false, -5.0, 1, 8},
        {"zone and summer time", true, 8.0, true, true, 8.0, 1, 21},
        {"half hour zone", true, -3.5, true, false, -3.5, 0, 8},
    };
    for (const auto& c : cases) {
        SkyFacade facade;
        facade.setWallClock([] { return atUnixMs(Summer2026Noon); });
        if (c.overrideZone) facade.overrideTimeZone(c.zoneHours);
        if (c.overrideDst) facade.overrideDaylightSaving(c.dst);
        int year = 0, month = 0, day = 0, hour = 0, minute = 0, dst = -1;
        double second = -1;
        EXPECT_DOUBLE_EQ(c.timeZone, facade.timeZone()) << c.what;
        ASSERT_EQ(0, facade.localDateTime(year, month, day, hour, minute, second, dst));
        EXPECT_EQ(c.daylightSaving, dst) << c.what;
        EXPECT_EQ(c.hour, hour) << c.what;
        EXPECT_EQ(c.zoneHours == -3.5 ? 30 : 0, minute) << c.what;
    }
}

TEST(SkyFacade, LocalTimeKeepsTheFractionOfASecond) {
    ScopedTimeZone zone("UTC0");
    SkyFacade facade;
    // The winter instant ends in 250 ms, so seven seconds later the seconds must read 7.25 and not
    // 7.
    facade.setWallClock([] { return atUnixMs(Winter2026Noon + 7000); });
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, dst = -1;
    double second = -1;
    ASSERT_EQ(0, facade.localDateTime(year, month, day, hour, minute, second, dst));
    EXPECT_DOUBLE_EQ(7.25, second);
}

// Drops its events; the tests need only its address, to see that the sink reaches the factory.
class RecordingEvents final : public X2GUIEventInterface {
public:
    void handleGuiEvent(GuiExchangeInterface*, const char*) override {}
};

// Counts living loaders in a variable of the test. That variable must outlive the loaders, so the
// tests declare it before the facade, whose destructor may still delete some.
class CountedLoader final : public GuiLoaderInterface {
public:
    CountedLoader(X2GUIEventInterface* sink, int& alive) : sink_(sink), alive_(alive) { ++alive_; }
    ~CountedLoader() override { --alive_; }
    int load(const char*, int&, int&) override { return 0; }
    GuiExchangeInterface* exchange() override { return nullptr; }
    int run(bool& okPressed) override {
        okPressed = false;
        return 0;
    }
    X2GUIEventInterface* sink() const { return sink_; }

private:
    X2GUIEventInterface* sink_;
    int& alive_;
};

int request(SkyFacade& facade, int code, X2GUIEventInterface* sink, GuiLoaderInterface*& loader) {
    return facade.dialogService(code, sink, loader);
}

TEST(SkyFacade, HandsOutAndReleasesGuiLoaders) {
    int alive = 0;
    RecordingEvents events;
    SkyFacade facade;
    facade.setGuiLoaderFactory([&alive](X2GUIEventInterface* sink) {
        return std::make_unique<CountedLoader>(sink, alive);
    });

    GuiLoaderInterface* settingsLoader = nullptr;
    GuiLoaderInterface* confirmLoader = nullptr;
    ASSERT_EQ(0, request(facade, 101, &events, settingsLoader));
    ASSERT_NE(nullptr, settingsLoader);
    // The cast holds because this test's factory makes nothing but CountedLoader.
    EXPECT_EQ(&events, static_cast<CountedLoader*>(settingsLoader)->sink());
    ASSERT_EQ(0, request(facade, 101, &events, confirmLoader));
    EXPECT_NE(settingsLoader, confirmLoader);
    EXPECT_EQ(2, alive);

    // Request 102 deletes the loader and clears the caller's pointer, so a copy is kept to try a
    // second release. That one must give UnknownLoader and leave the count at 1.
    GuiLoaderInterface* stale = confirmLoader;
    EXPECT_EQ(0, request(facade, 102, nullptr, confirmLoader));
    EXPECT_EQ(nullptr, confirmLoader);
    EXPECT_EQ(1, alive);
    EXPECT_EQ(facade_error::UnknownLoader, request(facade, 102, nullptr, stale))
        << "no double delete";
    EXPECT_EQ(1, alive);
    // Giving back a null loader succeeds and does nothing, while a code other than 101 or 102 is
    // refused and leaves the pointer null.
    GuiLoaderInterface* none = nullptr;
    EXPECT_EQ(0, request(facade, 102, nullptr, none));
    EXPECT_EQ(facade_error::UnknownRequest, request(facade, 103, &events, none));
    EXPECT_EQ(facade_error::UnknownRequest, request(facade, 0, &events, none));
    EXPECT_EQ(nullptr, none);
    EXPECT_EQ(1, alive);
}

// The inner block ends the facade while a loader is still lent out. The caller's pointer dangles
// from then on and must not be used or given back.
TEST(SkyFacade, LoadersStillOutGoWithTheFacade) {
    int alive = 0;
    RecordingEvents events;
    GuiLoaderInterface* loader = nullptr;
    {
        SkyFacade facade;
        facade.setGuiLoaderFactory([&alive](X2GUIEventInterface* sink) {
            return std::make_unique<CountedLoader>(sink, alive);
        });
        ASSERT_EQ(0, request(facade, 101, &events, loader));
        EXPECT_EQ(1, alive);
    }
    EXPECT_EQ(0, alive);
}

TEST(SkyFacade, WithoutAWorkingFactoryRequest101GivesAnErrorAndNoLoader) {
    RecordingEvents events;
    int alive = 0;
    // The loader pointer starts out on this object, so finding it null afterwards proves that a
    // failed request clears it. The object lives on the stack and is not the facade's to delete.
    CountedLoader leftover(&events, alive);
    struct Case {
        const char* what;
        SkyFacade::GuiLoaderFactory factory;
    };
    const Case cases[] = {
        {"no factory", nullptr},
        {"factory makes none",
         [](X2GUIEventInterface*) { return std::unique_ptr<GuiLoaderInterface>(); }},
        {"factory throws",
         [](X2GUIEventInterface*) -> std::unique_ptr<GuiLoaderInterface> {
             // The exception has to end inside the facade as NoGuiLoader; one that escaped would
             // fail the test.
             throw std::runtime_error("no display");
         }},
    };
    for (const auto& c : cases) {
        SkyFacade facade;
        // An empty std::function tests false, so the first row leaves the facade as constructed.
        if (c.factory) facade.setGuiLoaderFactory(c.factory);
        GuiLoaderInterface* loader = &leftover;
        EXPECT_EQ(facade_error::NoGuiLoader, request(facade, 101, &events, loader)) << c.what;
        EXPECT_EQ(nullptr, loader) << c.what;
    }
}

}  // namespace
}  // namespace tolvane::host
