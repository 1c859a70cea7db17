#pragma once
// Where the driver keeps its settings in the host's store: one section, two keys.

namespace tolvane {

inline constexpr char SettingsSection[] = "Tolvane";
// The serial port's name, as the host's port list gives it.
inline constexpr char PortNameKey[] = "PortName";
// Non-zero: push the host's clock and site to the mount at every link.
inline constexpr char SetDateTimeKey[] = "SetDateTimeData";
// The port named when the store has none.
inline constexpr char DefaultPortName[] = "COM1";

}  // namespace tolvane
