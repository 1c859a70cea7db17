/*
 * Reads and writes widget text through a table with one row for each supported kind. Both public
 * functions ask kindOf() for the first row whose matches() accepts the widget, then call that
 * row's read or write. Another kind is supported by adding a row to textKinds().
 */
#include "host/qt/widget_texts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <functional>
#include <vector>

namespace tolvane::qtgui {
namespace {

// read and write may be called only on a widget that matches accepted, because they dereference
// the cast without testing it.
struct TextKind {
    std::function<bool(QWidget&)> matches;
    std::function<QString(QWidget&)> read;
    std::function<bool(QWidget&, const QString&)> write;
};

// Wraps callables written for Widget so they take a plain QWidget. qobject_cast also accepts
// subclasses, so the QAbstractButton row covers push buttons, check boxes and radio buttons.
template <class Widget, class Read, class Write>
TextKind textKind(Read read, Write write) {
    return {[](QWidget& widget) { return qobject_cast<Widget*>(&widget) != nullptr; },
            [read](QWidget& widget) { return read(*qobject_cast<Widget*>(&widget)); },
            [write](QWidget& widget, const QString& text) {
                return write(*qobject_cast<Widget*>(&widget), text);
            }};
}

// A fixed combo box selects the entry of that text; an editable one takes any text.
bool writeComboText(QComboBox& combo, const QString& text) {
    // By default findText() compares the whole text, case included, and gives -1 when nothing
    // matches.
    const int entry = combo.findText(text);
    if (entry >= 0) {
        combo.setCurrentIndex(entry);
        return true;
    }
    if (!combo.isEditable()) return false;
    combo.setEditText(text);
    return true;
}

// Built on first use and never changed, so the pointers kindOf() returns stay valid. No listed
// class derives from another, so the order of the rows does not matter.
const std::vector<TextKind>& textKinds() {
    static const std::vector<TextKind> kinds = {
        textKind<QLabel>([](QLabel& w) { return w.text(); },
                         [](QLabel& w, const QString& t) {
                             w.setText(t);
                             return true;
                         }),
        textKind<QLineEdit>([](QLineEdit& w) { return w.text(); },
                            [](QLineEdit& w, const QString& t) {
                                w.setText(t);
                                return true;
                            }),
        textKind<QAbstractButton>([](QAbstractButton& w) { return w.text(); },
                                  [](QAbstractButton& w, const QString& t) {
                                      w.setText(t);
                                      return true;
                                  }),
        textKind<QComboBox>([](QComboBox& w) { return w.currentText(); }, writeComboText),
    };
    return kinds;
}

const TextKind* kindOf(QWidget& widget) {
    for (const TextKind& kind : textKinds()) {
        if (kind.matches(widget)) return &kind;
    }
    return nullptr;
}

}  // namespace

bool readWidgetText(QWidget& widget, QString& text) {
    const TextKind* kind = kindOf(widget);
    if (kind == nullptr) return false;
    text = kind->read(widget);
    return true;
}

bool writeWidgetText(QWidget& widget, const QString& text) {
    const TextKind* kind = kindOf(widget);
    return kind != nullptr && kind->write(widget, text);
}

}  // namespace tolvane::qtgui
