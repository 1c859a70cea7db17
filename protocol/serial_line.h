#pragma once
// The mount's serial line: the speeds it is tried at, in this order, and no parity.

namespace tolvane::serial_line {

inline constexpr int BaudRates[] = {115200, 9600};
// The speed the host is told, and the first one tried.
inline constexpr int FixedBaudRate = BaudRates[0];
inline constexpr int NoParity = 0;

}  // namespace tolvane::serial_line
