#pragma once
// Result codes of the driver, as host calls answer them. Any other non-zero
// value is a host service's error code, passed up unchanged.

namespace tolvane::result {
inline constexpr int Ok = 0;
inline constexpr int Refused = 1;
inline constexpr int ReplyTooShort = 3;
// A reply of the right length whose closing '#' is missing: noise, or a late reply.
inline constexpr int ReplyGarbled = 4;
inline constexpr int MountNotResponding = 203;
inline constexpr int CommandFailed = 206;
inline constexpr int DialogFailed = 211;
inline constexpr int LocationNotSet = 212;
inline constexpr int NotLinked = 215;
inline constexpr int SlewRejected = 218;
}  // namespace tolvane::result
