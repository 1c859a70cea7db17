#pragma once
// Error codes of the Qt dialog host. They sit apart from the driver's own codes
// and from the other host services' codes; the driver passes them up unchanged.

namespace tolvane::qtgui::error {

inline constexpr int NoApplication = 12001;      // no QApplication, or called off its thread
inline constexpr int BadFileName = 12002;        // empty, or names a path outside the ui folder
inline constexpr int FileNotFound = 12003;       // no such file in the ui folder
inline constexpr int FormNotLoaded = 12004;      // the file is not a form QUiLoader can build
inline constexpr int NotADialog = 12005;         // the form's root widget is not a QDialog
inline constexpr int NoDialogLoaded = 12006;     // run before a successful load
inline constexpr int UnknownWidget = 12007;      // no widget of that object name
inline constexpr int WrongWidgetKind = 12008;    // the widget cannot do what was asked
inline constexpr int UnknownProperty = 12009;    // the widget has no such property
inline constexpr int WrongPropertyType = 12010;  // the property does not hold that type
inline constexpr int BadArgument = 12011;        // null name or buffer, buffer size below 1
inline constexpr int IndexOutOfRange = 12012;    // combo index outside its entries
inline constexpr int NoDisplay = 12013;          // no display to show a dialog on
inline constexpr int NoSettingsDialog = 12014;   // the driver answers no settings dialog
inline constexpr int Unexpected = 12015;         // an exception inside the host, caught here

}  // namespace tolvane::qtgui::error
