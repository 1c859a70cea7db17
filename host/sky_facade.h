#pragma once
// The host's site and clock: the observing site, the system clock and the
// operating system's time zone, and the hand-out of dialog loaders.
#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "host/observing_site.h"
#include "tolvane/x2/gui_services.h"
#include "tolvane/x2/host_services.h"

namespace tolvane::host {

namespace facade_error {
inline constexpr int NoGuiLoader = 10201;     // no loader factory, or it made none
inline constexpr int UnknownRequest = 10202;  // a dialog request the facade does not know
inline constexpr int UnknownLoader = 10203;   // a release of a loader this facade did not hand out
inline constexpr int ClockFailed = 10204;     // the system could not convert the time
}  // namespace facade_error

class SkyFacade final : public SkyFacadeInterface {
public:
    using WallClock = std::function<std::chrono::system_clock::time_point()>;
    // Makes a loader whose dialogs report to the given event sink.
    using GuiLoaderFactory =
        std::function<std::unique_ptr<GuiLoaderInterface>(X2GUIEventInterface*)>;

    // System clock, the system's time zone, site 0/0 until one is set, no dialogs.
    SkyFacade();
    // Releases the loaders still handed out.
    ~SkyFacade() override;
    SkyFacade(const SkyFacade&) = delete;
    SkyFacade& operator=(const SkyFacade&) = delete;

    // Configure before the facade is handed to the driver.
    void setSite(const ObservingSite& site) { site_ = site; }
    bool hasSite() const { return site_.has_value(); }
    // The site set, 0/0 until one is.
    ObservingSite site() const { return site_.value_or(ObservingSite{}); }
    // Standard offset from UTC in hours, daylight saving not included.
    void overrideTimeZone(double hours) { timeZoneHours_ = hours; }
    void overrideDaylightSaving(bool inEffect) { daylightSaving_ = inEffect; }
    void setWallClock(WallClock clock) { wallClock_ = std::move(clock); }
    void setGuiLoaderFactory(GuiLoaderFactory factory);

    double latitude() override;
    // West positive, as the host counts: the negated east longitude.
    double longitude() override;
    // The standard offset: the mount adds daylight saving itself from its own flag.
    double timeZone() override;
    double julianDate() override;
    // Local wall-clock time; daylightSaving 1 while in effect, else 0.
    int localDateTime(int& year, int& month, int& day, int& hour, int& minute, double& second,
                      int& daylightSaving) override;
    int dialogService(int& request, X2GUIEventInterface* eventSink,
                      GuiLoaderInterface*& loader) override;

private:
    bool daylightSavingAt(std::time_t when) const;
    double timeZoneAt(std::time_t when) const;

    std::optional<ObservingSite> site_;
    std::optional<double> timeZoneHours_;
    std::optional<bool> daylightSaving_;
    WallClock wallClock_;
    std::mutex loaderMutex_;
    GuiLoaderFactory loaderFactory_;
    std::vector<std::unique_ptr<GuiLoaderInterface>> loadersOut_;
};

}  // namespace tolvane::host
