/*
 * Gives the host two C-linkage functions: one writes the plug-in's name to a sink, the other
 * builds an X2Mount from the host's services and hands it back through the last argument. Both
 * answer with result codes.
 */
#include "tolvane/x2/entry_points.h"

#include <new>

#include "plugin/x2_mount.h"
#include "tolvane/x2/result_codes.h"

extern "C" {

TOLVANE_EXPORT int sbPlugInName2(TextOutInterface* sink) {
    if (sink == nullptr) return tolvane::result::Ok;
    // An exception must not cross the C boundary into the host, so a sink that throws becomes
    // CommandFailed.
    try {
        sink->setText("Mount Plug In Version 1.0");
    } catch (...) {
        return tolvane::result::CommandFailed;
    }
    return tolvane::result::Ok;
}

TOLVANE_EXPORT int sbPlugInFactory2(const char*, const int& instanceIndex,
                                    SerialIoInterface* serial, SkyFacadeInterface* facade,
                                    SleepServiceInterface* sleep, SettingsStoreInterface* settings,
                                    LoggerInterface* logger, IoMutexInterface* ioMutex,
                                    TickServiceInterface* ticks, MountDriverInterface** driver) {
    if (driver == nullptr) return tolvane::result::CommandFailed;
    *driver = nullptr;
    // The services become the driver's only once it exists; a failed allocation leaves them the host's.
    auto* mount = new (std::nothrow)
        tolvane::X2Mount(instanceIndex, serial, facade, sleep, settings, logger, ioMutex, ticks);
    // By now *driver is already null, so the host finds no stale pointer beside the error code.
    if (mount == nullptr) return tolvane::result::CommandFailed;
    *driver = mount;
    return tolvane::result::Ok;
}

}  // extern "C"
