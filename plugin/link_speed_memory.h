#pragma once
// The speed a port last linked at, kept in the host's settings so that the next
// link tries it first. Neither a missing or damaged value nor a store that fails
// ever stops a link: the speeds are then tried in their usual order.
#include <string>

#include "tolvane/x2/host_services.h"

namespace tolvane {

// The key of portName's speed: the prefix and eight hex digits of a hash of the name.
std::string linkSpeedKey(const char* portName);
// The speed stored for portName, or 0 when none is stored or it does not read as one.
int rememberedBaudRate(SettingsStoreInterface* settings, const char* portName) noexcept;
// Stores linkedBaudRate for portName unless the next link would try it first anyway.
void rememberBaudRate(SettingsStoreInterface* settings, const char* portName, int remembered,
                      int linkedBaudRate) noexcept;

}  // namespace tolvane
