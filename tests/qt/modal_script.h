#pragma once
// Answers the modal dialogs of a test in turn, as a user would: each dialog that
// opens modally gets the next scripted answer once its event loop runs.
#include <QDialog>
#include <QObject>
#include <QString>
#include <deque>
#include <functional>
#include <vector>

namespace tolvane::testing {

class ModalScript final : public QObject {
public:
    using Answer = std::function<void(QDialog&)>;

    struct Shown {
        QString objectName;
        QString title;
        QString text;  // a message box's text, or a confirmation's question
        bool scripted = true;
    };

    ModalScript();
    ~ModalScript() override;
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    // The answer for the next modal dialog; a dialog beyond the script is cancelled.
    ModalScript& then(Answer answer);
    static Answer accept();
    static Answer cancel();
    // Clicks a push button of the dialog by object name; the dialog stays open.
    static void click(QDialog& dialog, const char* buttonName);

    // Every modal dialog that opened, in order.
    const std::vector<Shown>& shown() const { return shown_; }
    bool allAnswered() const { return answers_.empty(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void answer(QDialog& dialog);

    std::deque<Answer> answers_;
    std::vector<Shown> shown_;
};

}  // namespace tolvane::testing
