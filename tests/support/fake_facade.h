/*
 * Plays the host towards the driver: it answers site and clock queries from fields the test can
 * set, and lends out dialog loaders. Queries leave their name in one list and dialog requests
 * their number in another, so a test can check what was asked and in which order. Loaders are
 * counted on the way out and on the way back, so equal counts mean that none is still lent out.
 */
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "tolvane/x2/gui_services.h"
#include "tolvane/x2/host_services.h"
#include "tests/support/destruction_log.h"

namespace tolvane::testing {

// The host's site and clock, set by the test; records the order of queries
// and hands out dialog loaders from a factory the test supplies.
class FakeFacade final : public SkyFacadeInterface {
public:
    using LoaderFactory = std::function<GuiLoaderInterface*(X2GUIEventInterface*)>;

    explicit FakeFacade(DestructionLog* log = nullptr) : log_(log) {}
    ~FakeFacade() override { noteDestruction(log_, "facade"); }

    double latitude() override { return note("latitude", siteLatitude); }
    double longitude() override { return note("longitude", siteLongitude); }
    double timeZone() override { return note("timeZone", zoneHours); }
    double julianDate() override { return note("julianDate", julian); }
    int localDateTime(int& year, int& month, int& day, int& hour, int& minute, double& second,
                      int& daylightSaving) override {
        // The date and time are filled in even when localDateTimeResult reports a failure.
        queries.push_back("localDateTime");
        year = 2026;
        month = 12;
        day = 20;
        hour = 22;
        minute = 0;
        second = 0.0;
        daylightSaving = daylightSavingIndicator;
        return localDateTimeResult;
    }
    int dialogService(int& request, X2GUIEventInterface* eventSink,
                      GuiLoaderInterface*& loader) override {
        requests.push_back(request);
        // 101 lends a loader and 102 takes it back and deletes it; other requests return 1 and
        // leave loader alone.
        if (request == 101) {
            // With failedLoaderRequests = 2, the first two requests leave loader untouched and the
            // third reaches the factory. As loaderFailureCode defaults to 0, such a request can
            // look successful yet bring no loader.
            if (failedLoaderRequests > 0) {
                --failedLoaderRequests;
                return loaderFailureCode;
            }
            loader = makeLoader ? makeLoader(eventSink) : nullptr;
            if (loader != nullptr) ++loadersHandedOut;
            return 0;
        }
        if (request == 102) {
            // A null loader may be released too: the delete does nothing and the count stays.
            if (loader != nullptr) ++loadersReleased;
            delete loader;
            loader = nullptr;
            return 0;
        }
        return 1;
    }

    // In 0.01 arcsecond, 45.5 degrees is 45.5 * 360000 = 16380000, the number in the ":SLA"
    // command of answerClockAndSitePush.
    double siteLatitude = 45.5;
    double siteLongitude = 71.25;  // west positive, as the host counts
    double zoneHours = 1.0;
    // This is 8455.5 days after J2000 (2451545.0), or 730555200000 ms, the number in the ":SUT"
    // command there.
    double julian = 2460000.5;
    int daylightSavingIndicator = 1;
    int localDateTimeResult = 0;
    std::vector<std::string> queries;

    LoaderFactory makeLoader;
    int failedLoaderRequests = 0;  // the first N requests 101 give no loader
    int loaderFailureCode = 0;
    std::vector<int> requests;
    int loadersHandedOut = 0;
    int loadersReleased = 0;

private:
    double note(const char* query, double value) {
        queries.push_back(query);
        return value;
    }
    DestructionLog* log_;
};

}  // namespace tolvane::testing
