/*
 * Ties the driver's code to the Qt description files through plain strings. The constants are what
 * GuiExchangeInterface takes as widget names, so the compiler cannot notice when one no longer
 * matches its file. To make that checkable, the two tables pair the same constants with a
 * WidgetKind, and qtClassOf turns the kind into the class name to look for in the file. A widget
 * that is added or renamed therefore needs its constant, its table row and the description file
 * changed together.
 */
#pragma once
// The two dialog files and the object names of their widgets, as the driver
// addresses them. The tables list every named widget of each file with its
// kind, so a description file can be checked against the driver.
#include <cstddef>

namespace tolvane::dialog {

inline constexpr char SettingsDialogFile[] = "Tolvane.ui";
inline constexpr char ConfirmationDialogFile[] = "TolvaneConf.ui";

// Qt's own property names, for the exchange's property calls. A spin box keeps its number in
// "value": a double in a QDoubleSpinBox, an int in a QSpinBox.
inline constexpr char ValueProperty[] = "value";
inline constexpr char StyleSheetProperty[] = "styleSheet";
inline constexpr char ErrorTitle[] = "Error";

namespace widget {
// Site and time
inline constexpr char UtcOffset[] = "lineEdit_utc";
inline constexpr char DaylightSaving[] = "comboBox_dst";
inline constexpr char AutoDateTime[] = "autoDateTime";
// The numbers in the button names say nothing about their use or order, so go by the constant.
inline constexpr char PushLocation[] = "pushButton_7";
inline constexpr char PushDateTime[] = "pushButton_6";
// Park
inline constexpr char ParkAzimuth[] = "parkAz";
inline constexpr char ParkAltitude[] = "parkAlt";
inline constexpr char SetPark[] = "pushButton_2";
// Zero position and flats
inline constexpr char GotoZero[] = "pushButton_3";
inline constexpr char SearchZero[] = "pushButton_4";
inline constexpr char GotoFlats[] = "pushButton_5";
inline constexpr char ZeroConfirmed[] = "checkBox_zero_done";
inline constexpr char PromiseZero[] = "label_promise_zero";
// Limits
inline constexpr char AltitudeLimit[] = "altLimit";
inline constexpr char SetAltitudeLimit[] = "pushButton_8";
inline constexpr char MeridianStop[] = "meridianStop";
inline constexpr char MeridianFlip[] = "meridianFlip";
// The spelling is the widget's object name and has to match the description file letter for
// letter; change both or neither.
inline constexpr char MeridianDegrees[] = "merdianDegrees";
inline constexpr char SetMeridian[] = "pushButton_9";
// Status panel
inline constexpr char GpsState[] = "label_kv_1";
inline constexpr char TimeSource[] = "label_kv_3";
inline constexpr char SystemState[] = "label_actual_sys_stat";
inline constexpr char TrackingRate[] = "label_actual_track_rate";
inline constexpr char LatLong[] = "label_lat_long_4";
inline constexpr char Verdict[] = "calculator_concl";
inline constexpr char GpsGood[] = "checkBox_gps_good";
inline constexpr char UtcGood[] = "checkBox_utc_good";
inline constexpr char DstGood[] = "checkBox_dst_good";
// Not to be confused with ZeroConfirmed, which is missing from IndicatorBoxes because the user may
// tick it; this box and AtZero only display.
inline constexpr char ZeroGood[] = "checkBox_zero_good";
inline constexpr char AtZero[] = "checkBox_z";
inline constexpr char Parked[] = "checkBox_p";
// Both dialogs
inline constexpr char Ok[] = "pushButtonOK";
// Both dialogs have this name and the OK button's, so the name alone does not tell which dialog a
// button belongs to.
inline constexpr char Cancel[] = "pushButtonCancel";
// Confirmation dialog
inline constexpr char Question[] = "messageText";
}  // namespace widget

// The order is also the index into the class list in qtClassOf; a new kind goes to the same place
// in both.
enum class WidgetKind {
    DoubleSpinBox,
    SpinBox,
    LineEdit,
    ComboBox,
    CheckBox,
    RadioButton,
    PushButton,
    Label
};

// The Qt class a description file uses for each kind.
constexpr const char* qtClassOf(WidgetKind kind) {
    // CheckBox, the fifth enumerator, has the value 4 and so picks "QCheckBox". A kind without an
    // entry here would read past the end of the list.
    constexpr const char* classes[] = {"QDoubleSpinBox", "QSpinBox",     "QLineEdit",   "QComboBox",
                                       "QCheckBox",      "QRadioButton", "QPushButton", "QLabel"};
    // The list is local, but the pointer returned leads to a string literal, which lasts as long
    // as the program.
    return classes[static_cast<std::size_t>(kind)];
}

struct DialogWidget {
    const char* name;
    WidgetKind kind;
};

// The kinds follow the values behind them: the park position is stored as doubles and gets double
// spin boxes, while the altitude limit and the degrees past the meridian are ints.
inline constexpr DialogWidget SettingsDialogWidgets[] = {
    {widget::ParkAzimuth, WidgetKind::DoubleSpinBox},
    {widget::ParkAltitude, WidgetKind::DoubleSpinBox},
    {widget::UtcOffset, WidgetKind::LineEdit},
    {widget::DaylightSaving, WidgetKind::ComboBox},
    {widget::AutoDateTime, WidgetKind::CheckBox},
    {widget::ZeroConfirmed, WidgetKind::CheckBox},
    {widget::MeridianStop, WidgetKind::RadioButton},
    {widget::MeridianFlip, WidgetKind::RadioButton},
    {widget::MeridianDegrees, WidgetKind::SpinBox},
    {widget::AltitudeLimit, WidgetKind::SpinBox},
    {widget::SetPark, WidgetKind::PushButton},
    {widget::GotoZero, WidgetKind::PushButton},
    {widget::SearchZero, WidgetKind::PushButton},
    {widget::GotoFlats, WidgetKind::PushButton},
    {widget::PushDateTime, WidgetKind::PushButton},
    {widget::PushLocation, WidgetKind::PushButton},
    {widget::SetAltitudeLimit, WidgetKind::PushButton},
    {widget::SetMeridian, WidgetKind::PushButton},
    {widget::Ok, WidgetKind::PushButton},
    {widget::Cancel, WidgetKind::PushButton},
    {widget::GpsGood, WidgetKind::CheckBox},
    {widget::UtcGood, WidgetKind::CheckBox},
    {widget::DstGood, WidgetKind::CheckBox},
    {widget::ZeroGood, WidgetKind::CheckBox},
    {widget::AtZero, WidgetKind::CheckBox},
    {widget::Parked, WidgetKind::CheckBox},
    {widget::GpsState, WidgetKind::Label},
    {widget::TimeSource, WidgetKind::Label},
    {widget::SystemState, WidgetKind::Label},
    {widget::TrackingRate, WidgetKind::Label},
    {widget::LatLong, WidgetKind::Label},
    {widget::Verdict, WidgetKind::Label},
    {widget::PromiseZero, WidgetKind::Label},
};

inline constexpr DialogWidget ConfirmationDialogWidgets[] = {
    {widget::Question, WidgetKind::Label},
    {widget::Ok, WidgetKind::PushButton},
    {widget::Cancel, WidgetKind::PushButton},
};

// "meridianStop" and "meridianFlip" share one exclusive button group.
inline constexpr char MeridianButtonGroup[] = "meridianTreatment";
// In the order of the treatment codes of storeMeridianTreatment: index 0 stops at the limit, index
// 1 flips there. Keep the two in step.
inline constexpr const char* MeridianChoices[] = {widget::MeridianStop, widget::MeridianFlip};

// The indicator boxes of the status panel: shown, never editable by the user.
inline constexpr const char* IndicatorBoxes[] = {widget::AtZero,  widget::Parked,
                                                 widget::GpsGood, widget::UtcGood,
                                                 widget::DstGood, widget::ZeroGood};

}  // namespace tolvane::dialog
