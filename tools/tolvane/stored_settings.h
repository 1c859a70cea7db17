#pragma once
// The driver's keys in the settings file, as the command reads and writes them.

namespace tolvane::cli {

inline constexpr char DriverSection[] = "Tolvane";
inline constexpr char PortNameKey[] = "PortName";
inline constexpr char SetDateTimeKey[] = "SetDateTimeData";

}  // namespace tolvane::cli
