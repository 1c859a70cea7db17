/*
 * Answers the driver's questions about site, time zone and clock, and lends it dialog loaders.
 * Every time answer starts from wallClock_; the zone and summer time come from the system's rules
 * unless timeZoneHours_ or daylightSaving_ overrides them, each on its own. Loaders made for the
 * driver stay owned in loadersOut_ until it hands the same pointer back, and loaderMutex_ guards
 * that list and the factory.
 */
#include "host/sky_facade.h"

#include <cmath>
#include <ctime>

#include "host/civil_time.h"
#include "host/sky_time.h"

namespace tolvane::host {
namespace {

constexpr std::time_t HalfYearSeconds = 182 * 86400;

struct CivilTime {
    std::tm fields{};
    long utcOffsetSeconds = 0;
    bool valid = false;
};

CivilTime localTime(std::time_t when) {
    CivilTime civil;
    civil.valid = localFields(when, civil.fields, civil.utcOffsetSeconds);
    return civil;
}

}  // namespace

SkyFacade::SkyFacade() : wallClock_([] { return std::chrono::system_clock::now(); }) {
    // localtime_r need not look at TZ again by itself.
    tzset();
}

SkyFacade::~SkyFacade() = default;

void SkyFacade::setGuiLoaderFactory(GuiLoaderFactory factory) {
    std::lock_guard<std::mutex> hold(loaderMutex_);
    loaderFactory_ = std::move(factory);
}

double SkyFacade::latitude() { return site_ ? site_->latitude : 0.0; }

double SkyFacade::longitude() { return site_ ? -site_->eastLongitude : 0.0; }

bool SkyFacade::daylightSavingAt(std::time_t when) const {
    if (daylightSaving_) return *daylightSaving_;
    const CivilTime civil = localTime(when);
    return civil.valid && civil.fields.tm_isdst > 0;
}

double SkyFacade::timeZoneAt(std::time_t when) const {
    if (timeZoneHours_) return *timeZoneHours_;
    const CivilTime civil = localTime(when);
    if (!civil.valid) return 0.0;
    if (civil.fields.tm_isdst <= 0) return civil.utcOffsetSeconds / 3600.0;
    // In summer time: the standard offset is the one half a year away.
    for (const std::time_t other : {when - HalfYearSeconds, when + HalfYearSeconds}) {
        // For a northern zone one hour ahead of UTC, asked in July: the offset is 7200, January
        // answers with tm_isdst 0 and 3600, and the result is 1.0, without the summer hour.
        const CivilTime standard = localTime(other);
        if (standard.valid && standard.fields.tm_isdst == 0)
            return standard.utcOffsetSeconds / 3600.0;
    }
    // Neither date gave standard time, so summer time is taken to be one hour ahead: 7200 gives
    // 1.0.
    return (civil.utcOffsetSeconds - 3600) / 3600.0;
}

double SkyFacade::timeZone() {
    return timeZoneAt(std::chrono::system_clock::to_time_t(wallClock_()));
}

double SkyFacade::julianDate() { return julianDateOf(wallClock_()); }

int SkyFacade::localDateTime(int& year, int& month, int& day, int& hour, int& minute,
                             double& second, int& daylightSaving) {
    using namespace std::chrono;
    const system_clock::time_point now = wallClock_();
    const auto sinceEpoch = now.time_since_epoch();
    // floor rather than a cast keeps the fraction from 0 up to 1 before 1970 too: -0.25 s splits
    // into -1 and 0.75.
    const auto wholeSeconds = floor<seconds>(sinceEpoch);
    const std::time_t when = static_cast<std::time_t>(wholeSeconds.count());
    const double fraction = duration<double>(sinceEpoch - wholeSeconds).count();

    const bool inSummerTime = daylightSavingAt(when);
    CivilTime civil;
    if (!timeZoneHours_ && !daylightSaving_) {
        civil = localTime(when);
    } else {
        // Overridden: wall time is UTC plus the standard offset plus an hour of summer time.
        const double offsetHours = timeZoneAt(when) + (inSummerTime ? 1.0 : 0.0);
        // With a zone of 5.5 and summer time on, 6.5 hours shift the time by 23400 s; read as UTC
        // fields, the shifted moment shows the local wall time.
        const std::time_t shifted =
            when + static_cast<std::time_t>(std::lround(offsetHours * 3600.0));
        civil.valid = utcFields(shifted, civil.fields);
    }
    if (!civil.valid) return facade_error::ClockFailed;
    year = civil.fields.tm_year + 1900;
    month = civil.fields.tm_mon + 1;
    day = civil.fields.tm_mday;
    hour = civil.fields.tm_hour;
    minute = civil.fields.tm_min;
    second = civil.fields.tm_sec + fraction;
    daylightSaving = inSummerTime ? 1 : 0;
    return 0;
}

int SkyFacade::dialogService(int& request, X2GUIEventInterface* eventSink,
                             GuiLoaderInterface*& loader) {
    // Destroyed after the lock is let go, in case a loader's teardown calls back here.
    std::unique_ptr<GuiLoaderInterface> released;
    std::lock_guard<std::mutex> hold(loaderMutex_);
    if (request == dialog_request::ObtainLoader) {
        loader = nullptr;
        if (!loaderFactory_) return facade_error::NoGuiLoader;
        try {
            // Room is made first, so push_back cannot throw once loader points at the new object,
            // which would then be destroyed with made.
            loadersOut_.reserve(loadersOut_.size() + 1);
            // Runs with loaderMutex_ held, so the factory must not call back into dialogService or
            // setGuiLoaderFactory.
            std::unique_ptr<GuiLoaderInterface> made = loaderFactory_(eventSink);
            if (!made) return facade_error::NoGuiLoader;
            loader = made.get();
            loadersOut_.push_back(std::move(made));
        } catch (...) {
            // Nothing thrown by a loader's maker may reach the driver.
            loader = nullptr;
            return facade_error::NoGuiLoader;
        }
        return 0;
    }
    if (request == dialog_request::ReleaseLoader) {
        if (loader == nullptr) return 0;
        for (auto out = loadersOut_.begin(); out != loadersOut_.end(); ++out) {
            if (out->get() == loader) {
                released = std::move(*out);
                loadersOut_.erase(out);
                loader = nullptr;
                return 0;
            }
        }
        // A pointer not lent from here is left alone and never deleted.
        return facade_error::UnknownLoader;
    }
    return facade_error::UnknownRequest;
}

}  // namespace tolvane::host
