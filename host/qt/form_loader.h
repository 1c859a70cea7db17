#pragma once
// QUiLoader that knows the host's container class X2Form, which our dialog files
// declare as extending QFrame.
#include <QUiLoader>

namespace tolvane::qtgui {

class FormLoader final : public QUiLoader {
public:
    using QUiLoader::QUiLoader;
    QWidget* createWidget(const QString& className, QWidget* parent = nullptr,
                          const QString& name = QString()) override;
};

}  // namespace tolvane::qtgui
