#pragma once
// Where the driver keeps its settings in the host's store: one section, two keys,
// and one key of the driver's own per port it linked on.

namespace tolvane {

inline constexpr char SettingsSection[] = "Tolvane";
// The serial port's name, as the host's port list gives it.
inline constexpr char PortNameKey[] = "PortName";
// Non-zero: push the host's clock and site to the mount at every link.
inline constexpr char SetDateTimeKey[] = "SetDateTimeData";
// The speed a port last linked at, tried first at the next link: this prefix and
// eight hex digits of a hash of the port's name; the text is "<speed> <port name>".
inline constexpr char LinkSpeedKeyPrefix[] = "LinkSpeed-";
// The port named when the store has none.
inline constexpr char DefaultPortName[] = "COM1";

}  // namespace tolvane
