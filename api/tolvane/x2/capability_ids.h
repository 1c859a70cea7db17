/*
 * Names each capability by a fixed text that both the host and the plug-in can refer to through
 * one constant. The constants are character arrays, so they must be compared by content, for
 * example with strcmp; == would compare addresses.
 */
#pragma once
// Identifiers a host passes to lookupCapability. Exact, case-sensitive texts.

namespace capability {
inline constexpr const char SyncMount[] = "org.x2.SyncMountInterface/1";
inline constexpr const char SlewTo[] = "org.x2.SlewToInterface/1";
inline constexpr const char AsymmetricalEquatorial[] = "org.x2.AsymmetricalEquatorialInterface/1";
inline constexpr const char OpenLoopMove[] = "org.x2.OpenLoopMoveInterface/1";
inline constexpr const char NeedsRefraction[] = "org.x2.NeedsRefractionInterface/1";
inline constexpr const char TrackingRates[] = "org.x2.TrackingRatesInterface/1";
inline constexpr const char Park[] = "org.x2.ParkInterface/1";
inline constexpr const char Unpark[] = "org.x2.UnparkInterface/1";
inline constexpr const char ModalSettingsDialog[] = "org.x2.ModalSettingsDialogInterface/1";
inline constexpr const char GuiEvent[] = "org.x2.X2GUIEventInterface/1";
inline constexpr const char SerialPortParams2[] = "org.x2.SerialPortParams2Interface/1";
inline constexpr const char DriverSlewsToParkPosition[] =
    "org.x2.DriverSlewsToParkPositionInterface/1";
inline constexpr const char HardwareInfo[] = "org.x2.HardwareInfoInterface/1";
inline constexpr const char DriverInfo[] = "org.x2.DriverInfoInterface/1";
inline constexpr const char Logger[] = "org.x2.LoggerInterface/1";
// This text has neither the "org.x2." prefix nor the "/1" ending of the others. As identifiers
// must match exactly, it cannot be brought into line with them.
inline constexpr const char PulseGuide2[] = "PulseGuideInterface2";
}  // namespace capability
