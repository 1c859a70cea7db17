#pragma once
// The text a widget shows, for each kind of widget that has one.
#include <QString>
#include <QWidget>

namespace tolvane::qtgui {

// False when the widget's kind has no text.
bool readWidgetText(QWidget& widget, QString& text);
// False when the widget's kind has no text, or a fixed combo box has no such entry.
bool writeWidgetText(QWidget& widget, const QString& text);

}  // namespace tolvane::qtgui
