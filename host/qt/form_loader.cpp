/*
 * Builds a plain QFrame wherever a form asks for X2Form and leaves other classes to QUiLoader.
 */
#include "host/qt/form_loader.h"

#include <QFrame>

namespace tolvane::qtgui {

QWidget* FormLoader::createWidget(const QString& className, QWidget* parent, const QString& name) {
    if (className == QLatin1String("X2Form")) {
        auto* frame = new QFrame(parent);
        frame->setObjectName(name);
        return frame;
    }
    return QUiLoader::createWidget(className, parent, name);
}

}  // namespace tolvane::qtgui
