#pragma once
// The mount's serial line: the speeds it is tried at, in this order, and no parity.
#include <array>
#include <cstddef>

namespace tolvane::serial_line {

inline constexpr int BaudRates[] = {115200, 9600};
inline constexpr int BaudRateCount = sizeof BaudRates / sizeof BaudRates[0];
// The speed the host is told, and the first one tried.
inline constexpr int FixedBaudRate = BaudRates[0];
inline constexpr int NoParity = 0;

inline constexpr bool isBaudRate(int baudRate) {
    for (const int known : BaudRates)
        if (known == baudRate) return true;
    return false;
}

// The speeds in the order a link tries them: first, when it is one of them, then the rest.
inline constexpr std::array<int, BaudRateCount> tryOrder(int first) {
    const bool known = isBaudRate(first);
    std::array<int, BaudRateCount> order{};
    std::size_t next = 0;
    if (known) order[next++] = first;
    for (const int baudRate : BaudRates)
        if (!known || baudRate != first) order[next++] = baudRate;
    return order;
}

}  // namespace tolvane::serial_line
