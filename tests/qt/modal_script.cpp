/*
 * Watches the application for dialogs shown modally and answers them from a queue, so a blocking
 * dialog in a test ends without a user. The constructor installs an application-wide event filter,
 * so a QApplication must already exist. On a show event the filter posts a zero timer, and the
 * timer calls answer(), which records the dialog and hands it to the oldest queued answer.
 */
#include "modal_script.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace tolvane::testing {
namespace {

QString textShownBy(QDialog& dialog) {
    if (auto* box = qobject_cast<QMessageBox*>(&dialog)) return box->text();
    if (auto* question = dialog.findChild<QLabel*>(QStringLiteral("messageText"))) {
        return question->text();
    }
    return {};
}

}  // namespace

ModalScript::ModalScript() { QApplication::instance()->installEventFilter(this); }

ModalScript::~ModalScript() { QApplication::instance()->removeEventFilter(this); }

ModalScript& ModalScript::then(Answer answer) {
    answers_.push_back(std::move(answer));
    return *this;
}

ModalScript::Answer ModalScript::accept() {
    return [](QDialog& dialog) { dialog.accept(); };
}

ModalScript::Answer ModalScript::cancel() {
    return [](QDialog& dialog) { dialog.reject(); };
}

void ModalScript::click(QDialog& dialog, const char* buttonName) {
    auto* button = dialog.findChild<QPushButton*>(QString::fromUtf8(buttonName));
    ASSERT_NE(button, nullptr) << buttonName;
    button->click();
}

bool ModalScript::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog != nullptr && dialog->isWindow() && dialog->isModal()) {
            // Answer from inside the dialog's own event loop, once it runs.
            QTimer::singleShot(0, this, [this, opened = QPointer<QDialog>(dialog)] {
                // The guarded pointer is null if the dialog was destroyed before the timer fired.
                // A dialog already closed by then is neither recorded nor uses up an answer.
                if (opened != nullptr && opened->isVisible()) {
                    answer(*opened);
                }
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

void ModalScript::answer(QDialog& dialog) {
    // Recorded before the answer runs, since the answer may change or close the dialog.
    shown_.push_back(
        {dialog.objectName(), dialog.windowTitle(), textShownBy(dialog), !answers_.empty()});
    if (answers_.empty()) {
        dialog.reject();
        return;
    }
    // Taken off the queue before the call: an answer may open another modal dialog, which must
    // then get the following entry.
    Answer next = std::move(answers_.front());
    answers_.pop_front();
    next(dialog);
}

}  // namespace tolvane::testing
