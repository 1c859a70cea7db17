/*
 * Loads a dialog from a form file, offers its widgets through an exchange object, and runs it
 * modally while reporting clicks and timer ticks to the event sink. A load must succeed before
 * run; a load that fails its checks leaves the earlier dialog in place. Both calls must come on
 * the application's thread and return error codes in place of exceptions.
 */
#include "host/qt/qt_gui_loader.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <utility>
#include <vector>

#include "host/qt/form_loader.h"
#include "host/qt/host_boundary.h"
#include "host/qt/qt_gui_errors.h"

namespace tolvane::qtgui {
namespace {

constexpr char OkButton[] = "pushButtonOK";
constexpr char CancelButton[] = "pushButtonCancel";

// Widgets exist only with a QApplication, and only on its thread.
bool onGuiThread() {
    // The cast also gives null for an application object that is not a QApplication, which cannot
    // carry widgets.
    auto* application = qobject_cast<QApplication*>(QCoreApplication::instance());
    return application != nullptr && QThread::currentThread() == application->thread();
}

// Only a plain name: a driver's file name must not reach outside the ui folder.
bool isPlainFileName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'));
}

// Connections of one run, cut when the run ends.
class RunConnections {
public:
    RunConnections() = default;
    RunConnections(const RunConnections&) = delete;
    RunConnections& operator=(const RunConnections&) = delete;
    // Also runs when an exception ends the run, so a second run of the same dialog does not raise
    // each event twice.
    ~RunConnections() {
        for (const QMetaObject::Connection& connection : connections_)
            QObject::disconnect(connection);
    }
    void add(QMetaObject::Connection connection) { connections_.push_back(std::move(connection)); }

private:
    std::vector<QMetaObject::Connection> connections_;
};

}  // namespace

QtGuiLoader::QtGuiLoader(std::string uiFolder, X2GUIEventInterface* eventSink,
                         std::chrono::milliseconds timerPeriod)
    : uiFolder_(std::move(uiFolder)), eventSink_(eventSink), timerPeriod_(timerPeriod) {}

QtGuiLoader::~QtGuiLoader() = default;

int QtGuiLoader::load(const char* fileName, int& /*deviceKind*/, int& /*instanceIndex*/) {
    return caughtAtBoundary([&] {
        if (!onGuiThread()) return error::NoApplication;
        if (fileName == nullptr || !isPlainFileName(QString::fromUtf8(fileName))) {
            return error::BadFileName;
        }
        const QDir folder(QString::fromStdString(uiFolder_));
        QFile file(folder.filePath(QString::fromUtf8(fileName)));
        if (!file.open(QIODevice::ReadOnly)) return error::FileNotFound;

        FormLoader builder;
        // Icons and other resources the form names by relative path are looked up from here.
        builder.setWorkingDirectory(folder);
        // Held locally until the checks pass, so an early return destroys only the new form.
        std::unique_ptr<QWidget> form(builder.load(&file));
        if (form == nullptr) return error::FormNotLoaded;
        if (qobject_cast<QDialog*>(form.get()) == nullptr) return error::NotADialog;

        // The exchange was built on the old dialog's pointer, so it goes before that dialog does.
        // Pointers handed out earlier by exchange() end here.
        exchange_.reset();
        dialog_.reset(static_cast<QDialog*>(form.release()));
        exchange_ = std::make_unique<QtWidgetExchange>(dialog_.get());
        return 0;
    });
}

// Null until a load has succeeded; the pointer holds until the next successful load or the
// loader's end.
GuiExchangeInterface* QtGuiLoader::exchange() { return exchange_.get(); }

void QtGuiLoader::raise(const QByteArray& eventName) {
    if (eventSink_ == nullptr) return;
    // An exception must not unwind through Qt's event loop.
    caughtAtBoundary([&] {
        // The result is dropped: if the sink throws, that event is lost and the dialog keeps
        // running.
        eventSink_->handleGuiEvent(exchange_.get(), eventName.constData());
        return 0;
    });
}

int QtGuiLoader::run(bool& okPressed) {
    // Set first, so that every error return leaves it false.
    okPressed = false;
    return caughtAtBoundary([&] {
        if (!onGuiThread()) return error::NoApplication;
        if (dialog_ == nullptr) return error::NoDialogLoaded;
        QDialog& dialog = *dialog_;
        RunConnections connections;

        // OK and Cancel close the dialog whatever the file connected them to.
        const std::pair<const char*, void (QDialog::*)()> closers[] = {
            {OkButton, &QDialog::accept}, {CancelButton, &QDialog::reject}};
        for (const auto& [name, close] : closers) {
            if (auto* button = dialog.findChild<QPushButton*>(QLatin1String(name))) {
                // Cuts the form's own links from this button to the dialog; an OK button wired to
                // reject would otherwise trigger both slots.
                QObject::disconnect(button, &QAbstractButton::clicked, &dialog, nullptr);
                connections.add(
                    QObject::connect(button, &QAbstractButton::clicked, &dialog, close));
            }
        }
        for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
            const QString name = button->objectName();
            // OK and Cancel raise no event; the caller learns their outcome from okPressed.
            // Unnamed buttons have nothing to build an event name from.
            if (name.isEmpty() || name == QLatin1String(OkButton) ||
                name == QLatin1String(CancelButton)) {
                continue;
            }
            // A button named "park" raises "on_park_clicked". The lambda keeps its own copy of the
            // name, since it runs after this loop has ended.
            const QByteArray eventName = "on_" + name.toUtf8() + "_clicked";
            connections.add(QObject::connect(button, &QAbstractButton::clicked, &dialog,
                                             [this, eventName] { raise(eventName); }));
        }

        // Local to the run, so ticks stop when it ends; they arrive only while exec turns the
        // event loop.
        QTimer timer;
        timer.setInterval(timerPeriod_);
        connections.add(QObject::connect(&timer, &QTimer::timeout, &dialog,
                                         [this] { raise(QByteArrayLiteral("on_timer")); }));
        timer.start();
        // Blocks until the dialog closes. Cancel or closing the window gives false with result 0,
        // since the run itself succeeded.
        okPressed = dialog.exec() == QDialog::Accepted;
        return 0;
    });
}

}  // namespace tolvane::qtgui
