#pragma once
// Reads and writes the widgets of one loaded dialog by object name.
#include <QPointer>
#include <QWidget>

#include "tolvane/x2/gui_services.h"

namespace tolvane::qtgui {

class QtWidgetExchange final : public GuiExchangeInterface {
public:
    explicit QtWidgetExchange(QWidget* form) : form_(form) {}

    int setText(const char* widget, const char* text) override;
    int getText(const char* widget, char* buffer, int& bufferSize) override;
    int setEnabled(const char* widget, bool& enabled) override;
    int setComboIndex(const char* widget, int& index) override;
    // -1 when the widget is no combo box.
    int comboIndex(const char* widget) override;
    int setChecked(const char* widget, int& checked) override;
    // 0 when the widget is no checkable button.
    int isChecked(const char* widget) override;
    // Modal, with a warning sign (the driver shows only errors); returns once closed.
    int messageBox(const char* title, const char* text) override;
    int setTextProperty(const char* widget, const char* property, const char* text) override;
    int setIntProperty(const char* widget, const char* property, int& value) override;
    int intProperty(const char* widget, const char* property, int& value) override;
    int setDoubleProperty(const char* widget, const char* property, double& value) override;
    int doubleProperty(const char* widget, const char* property, double& value) override;

private:
    // The form itself or one of its children; null when no widget has the name.
    QWidget* find(const char* widget) const;
    int writeProperty(const char* widget, const char* property, const QVariant& value);
    int readProperty(const char* widget, const char* property, QVariant& value) const;

    QPointer<QWidget> form_;
};

}  // namespace tolvane::qtgui
