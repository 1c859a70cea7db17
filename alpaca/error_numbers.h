#pragma once
// Alpaca's reserved error numbers, and those of this server's own range.

namespace tolvane::alpaca::error_number {

inline constexpr int Ok = 0;
inline constexpr int NotImplemented = 0x400;
inline constexpr int InvalidValue = 0x401;
inline constexpr int ValueNotSet = 0x402;
inline constexpr int NotConnected = 0x407;
inline constexpr int InvalidWhileParked = 0x408;
inline constexpr int InvalidOperation = 0x40B;
inline constexpr int ActionNotImplemented = 0x40C;
inline constexpr int OperationCancelled = 0x40E;
// The mount refused the command.
inline constexpr int MountRefused = 0x500;
// The line failed: silence, garbage, the port gone.
inline constexpr int LineFailed = 0x501;
// The settings file could not be written.
inline constexpr int SettingsFailed = 0x502;

}  // namespace tolvane::alpaca::error_number
