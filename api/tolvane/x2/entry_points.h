#pragma once
// The plug-in's two exported functions: the only symbols the library exports.
#include "tolvane/x2/host_services.h"
#include "tolvane/x2/mount_interfaces.h"

#if defined(_WIN32)
#define TOLVANE_EXPORT __declspec(dllexport)
#else
#define TOLVANE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
// Sets the sink to the kind of plug-in; returns 0.
TOLVANE_EXPORT int sbPlugInName2(TextOutInterface* sink);

// Creates one driver that owns the seven services; *driver is null until it exists.
TOLVANE_EXPORT int sbPlugInFactory2(const char* hostVersion, const int& instanceIndex,
                                    SerialIoInterface* serial, SkyFacadeInterface* facade,
                                    SleepServiceInterface* sleep, SettingsStoreInterface* settings,
                                    LoggerInterface* logger, IoMutexInterface* ioMutex,
                                    TickServiceInterface* ticks, MountDriverInterface** driver);
}

// Signatures for hosts that resolve the entry points by name.
using PlugInNameFunction = int (*)(TextOutInterface*);
using PlugInFactoryFunction = int (*)(const char*, const int&, SerialIoInterface*,
                                      SkyFacadeInterface*, SleepServiceInterface*,
                                      SettingsStoreInterface*, LoggerInterface*, IoMutexInterface*,
                                      TickServiceInterface*, MountDriverInterface**);
