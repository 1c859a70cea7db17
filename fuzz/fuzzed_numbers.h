/*
 * Draws doubles and ints from the fuzzer's bytes, mixing a table of edge values with arbitrary
 * ones, because random bits alone would hardly ever hit an exact limit such as 90.0. Both
 * functions use up input from the provider they are given, so the order of calls decides which
 * bytes make which number. The tables are built once and only read afterwards.
 */
#pragma once
// Numbers a host might hand over: any bit pattern of a double, the values at the
// edges of every range and of the machine, and ordinary ones.
#include <fuzzer/FuzzedDataProvider.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace tolvane::fuzz {

// One draw picks the source: an edge value, a raw bit pattern or an ordinary number. An empty
// provider returns the lower bound each time, so the result is then the first edge, a NaN; callers
// must expect that from short inputs.
inline double fuzzedDouble(FuzzedDataProvider& input) {
    // Picked by index, so adding or moving an entry changes the number a saved input yields. Some
    // values sit in pairs about a limit, such as 23.9999999 and 24.0, or 90.0 and 90.0000001, to
    // tell an inclusive bound from an exclusive one.
    static const std::vector<double> edges = {std::numeric_limits<double>::quiet_NaN(),
                                              -std::numeric_limits<double>::quiet_NaN(),
                                              std::numeric_limits<double>::infinity(),
                                              -std::numeric_limits<double>::infinity(),
                                              DBL_MAX,
                                              -DBL_MAX,
                                              DBL_MIN,
                                              -DBL_MIN,
                                              std::numeric_limits<double>::denorm_min(),
                                              0.0,
                                              -0.0,
                                              24.0,
                                              23.9999999,
                                              -24.0,
                                              90.0,
                                              -90.0,
                                              90.0000001,
                                              180.0,
                                              -180.0,
                                              360.0,
                                              1e9,
                                              -1e9,
                                              2147483647.0,
                                              -2147483648.0,
                                              4294967296.0,
                                              15.0410681,
                                              15.04,
                                              0.3,
                                              -135.369,
                                              2451545.0,
                                              2460000.5,
                                              1e7,
                                              13.0,
                                              -13.0,
                                              99.5,
                                              -99.5,
                                              0.5,
                                              -0.5};
    switch (input.ConsumeIntegralInRange<int>(0, 2)) {
    case 0:
        // The range includes both ends, hence the size less one.
        return edges[input.ConsumeIntegralInRange<std::size_t>(0, edges.size() - 1)];
    case 1: {
        const std::uint64_t bits = input.ConsumeIntegral<std::uint64_t>();
        double value = 0.0;
        // Copies the bits without converting the value: 0x3FF0000000000000 becomes 1.0, not a huge
        // number. This way NaN payloads and subnormals outside the table can turn up as well.
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    default:
        // Finite and of everyday size, yet wide enough to pass the limits of an angle on both
        // sides.
        return input.ConsumeFloatingPointInRange<double>(-1000.0, 1000.0);
    }
}

// Half of the draws take an edge and the other half any int. With an empty provider the bool is
// false and the result is the smallest int.
inline int fuzzedInt(FuzzedDataProvider& input) {
    static const std::vector<int> edges = {0,
                                           1,
                                           -1,
                                           6,
                                           7,
                                           89,
                                           90,
                                           99,
                                           100,
                                           -99,
                                           -100,
                                           1000,
                                           std::numeric_limits<int>::max(),
                                           std::numeric_limits<int>::min()};
    if (input.ConsumeBool())
        return edges[input.ConsumeIntegralInRange<std::size_t>(0, edges.size() - 1)];
    // Covers the full range of int, negative values included, so callers get no promise about size
    // or sign.
    return input.ConsumeIntegral<int>();
}

}  // namespace tolvane::fuzz
