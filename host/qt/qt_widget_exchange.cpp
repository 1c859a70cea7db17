/*
 * Lets the driver reach a dialog's widgets by object name, turning each request into Qt calls and
 * each outcome into a return value. The public methods run inside caughtAtBoundary and, except for
 * messageBox(), look the widget up through find() before they touch it. The typed property methods
 * share writeProperty() and readProperty(), which use Qt's meta-object system and QVariant
 * conversion. The form is held by a QPointer, so once it is destroyed lookups fail instead of
 * following a dangling pointer.
 */
#include "host/qt/qt_widget_exchange.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QMessageBox>
#include <QMetaProperty>
#include <algorithm>
#include <cstring>

#include "host/qt/host_boundary.h"
#include "host/qt/qt_gui_errors.h"
#include "host/qt/widget_texts.h"

namespace tolvane::qtgui {
namespace {

// Copies as much of text as fits, cut at a character boundary, and terminates.
void copyTerminated(const QString& text, char* buffer, int bufferSize) {
    // bufferSize must be at least 1, which getText() checks, so the terminator has room. With "aé"
    // (bytes 61 C3 A9) and a buffer of 3, length starts at 2; byte 2 is A9, a continuation byte,
    // so it steps back to 1 and only "a" is copied.
    const QByteArray utf8 = text.toUtf8();
    int length = static_cast<int>(std::min<qsizetype>(utf8.size(), bufferSize - 1));
    // Step back over continuation bytes so no character is cut in half.
    if (length < utf8.size()) {
        while (length > 0 && (static_cast<unsigned char>(utf8[length]) & 0xC0) == 0x80) --length;
    }
    std::memcpy(buffer, utf8.constData(), static_cast<std::size_t>(length));
    buffer[length] = '\0';
}

}  // namespace

// findChild() searches only below the form, so the form's own name is compared first. Children
// that are not widgets, such as layouts, are not found.
QWidget* QtWidgetExchange::find(const char* widget) const {
    if (form_ == nullptr || widget == nullptr) return nullptr;
    const QString name = QString::fromUtf8(widget);
    if (form_->objectName() == name) return form_;
    return form_->findChild<QWidget*>(name);
}

int QtWidgetExchange::setText(const char* widget, const char* text) {
    return caughtAtBoundary([&] {
        if (text == nullptr) return error::BadArgument;
        QWidget* target = find(widget);
        if (target == nullptr) return error::UnknownWidget;
        // WrongWidgetKind also covers a fixed combo box that has no entry with this text.
        return writeWidgetText(*target, QString::fromUtf8(text)) ? 0 : error::WrongWidgetKind;
    });
}

int QtWidgetExchange::getText(const char* widget, char* buffer, int& bufferSize) {
    return caughtAtBoundary([&] {
        if (buffer == nullptr || bufferSize < 1) return error::BadArgument;
        // Emptied first, so an unknown widget or one without text leaves an empty string, not the
        // caller's old bytes.
        buffer[0] = '\0';
        QWidget* target = find(widget);
        if (target == nullptr) return error::UnknownWidget;
        QString text;
        if (!readWidgetText(*target, text)) return error::WrongWidgetKind;
        copyTerminated(text, buffer, bufferSize);
        return 0;
    });
}

int QtWidgetExchange::setEnabled(const char* widget, bool& enabled) {
    return caughtAtBoundary([&] {
        QWidget* target = find(widget);
        if (target == nullptr) return error::UnknownWidget;
        target->setEnabled(enabled);
        return 0;
    });
}

int QtWidgetExchange::setComboIndex(const char* widget, int& index) {
    return caughtAtBoundary([&] {
        QWidget* target = find(widget);
        if (target == nullptr) return error::UnknownWidget;
        auto* combo = qobject_cast<QComboBox*>(target);
        if (combo == nullptr) return error::WrongWidgetKind;
        // -1 is allowed and clears the selection; with 3 entries the accepted range is -1 to 2.
        if (index < -1 || index >= combo->count()) return error::IndexOutOfRange;
        combo->setCurrentIndex(index);
        return 0;
    });
}

int QtWidgetExchange::comboIndex(const char* widget) {
    return caughtAtBoundary(
        [&] {
            // qobject_cast passes null through, so an unknown name also gives -1, as does a combo
            // box with nothing selected.
            auto* combo = qobject_cast<QComboBox*>(find(widget));
            return combo != nullptr ? combo->currentIndex() : -1;
        },
        -1);
}

int QtWidgetExchange::setChecked(const char* widget, int& checked) {
    return caughtAtBoundary([&] {
        QWidget* target = find(widget);
        if (target == nullptr) return error::UnknownWidget;
        auto* button = qobject_cast<QAbstractButton*>(target);
        // Qt ignores setChecked() on a button that is not checkable, so that case is reported as
        // an error.
        if (button == nullptr || !button->isCheckable()) return error::WrongWidgetKind;
        button->setChecked(checked != 0);
        return 0;
    });
}

int QtWidgetExchange::isChecked(const char* widget) {
    return caughtAtBoundary(
        [&] {
            auto* button = qobject_cast<QAbstractButton*>(find(widget));
            return button != nullptr && button->isChecked() ? 1 : 0;
        },
        0);
}

int QtWidgetExchange::messageBox(const char* title, const char* text) {
    return caughtAtBoundary([&] {
        if (title == nullptr || text == nullptr) return error::BadArgument;
        // A closed dialog is no parent: the box would open behind nothing.
        QWidget* parent = form_ != nullptr && form_->isVisible() ? form_.data() : nullptr;
        QMessageBox box(QMessageBox::Warning, QString::fromUtf8(title), QString::fromUtf8(text),
                        QMessageBox::Ok, parent);
        // exec() runs its own event loop, so timers and other events are still handled while the
        // box is open.
        box.exec();
        return 0;
    });
}

// Converts a copy of value to the property's own type before writing: the text "12" can go into an
// int property, while "abc" fails the conversion and gives WrongPropertyType, as a read-only
// property does.
int QtWidgetExchange::writeProperty(const char* widget, const char* property,
                                    const QVariant& value) {
    if (property == nullptr) return error::BadArgument;
    QWidget* target = find(widget);
    if (target == nullptr) return error::UnknownWidget;
    // Only declared properties: setProperty would quietly add a dynamic one.
    const int declared = target->metaObject()->indexOfProperty(property);
    if (declared < 0) return error::UnknownProperty;
    const QMetaProperty meta = target->metaObject()->property(declared);
    QVariant converted = value;
    if (!meta.isWritable() || !converted.convert(meta.metaType())) return error::WrongPropertyType;
    return meta.write(target, converted) ? 0 : error::WrongPropertyType;
}

// Fills value only on success. The index check is needed because property() would also answer for
// dynamic properties, and for an unknown name it returns an invalid QVariant, not an error.
int QtWidgetExchange::readProperty(const char* widget, const char* property,
                                   QVariant& value) const {
    if (property == nullptr) return error::BadArgument;
    QWidget* target = find(widget);
    if (target == nullptr) return error::UnknownWidget;
    if (target->metaObject()->indexOfProperty(property) < 0) return error::UnknownProperty;
    value = target->property(property);
    return 0;
}

int QtWidgetExchange::setTextProperty(const char* widget, const char* property, const char* text) {
    return caughtAtBoundary([&] {
        if (text == nullptr) return error::BadArgument;
        return writeProperty(widget, property, QVariant(QString::fromUtf8(text)));
    });
}

int QtWidgetExchange::setIntProperty(const char* widget, const char* property, int& value) {
    return caughtAtBoundary([&] { return writeProperty(widget, property, QVariant(value)); });
}

int QtWidgetExchange::setDoubleProperty(const char* widget, const char* property, double& value) {
    return caughtAtBoundary([&] { return writeProperty(widget, property, QVariant(value)); });
}

int QtWidgetExchange::intProperty(const char* widget, const char* property, int& value) {
    return caughtAtBoundary([&] {
        QVariant stored;
        // Lookup errors pass straight through. The caller's value is written only after the
        // conversion has succeeded, so a failure leaves it as it was.
        if (const int code = readProperty(widget, property, stored); code != 0) return code;
        bool converted = false;
        const int read = stored.toInt(&converted);
        if (!converted) return error::WrongPropertyType;
        value = read;
        return 0;
    });
}

// Works as intProperty() does, with QVariant converting to double, so an int property can be read
// here too.
int QtWidgetExchange::doubleProperty(const char* widget, const char* property, double& value) {
    return caughtAtBoundary([&] {
        QVariant stored;
        if (const int code = readProperty(widget, property, stored); code != 0) return code;
        bool converted = false;
        const double read = stored.toDouble(&converted);
        if (!converted) return error::WrongPropertyType;
        value = read;
        return 0;
    });
}

}  // namespace tolvane::qtgui
