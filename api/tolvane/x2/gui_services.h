#pragma once
// The host's dialog services: a loader runs one description file modally,
// the exchange reads and writes its widgets by object name.

class GuiExchangeInterface {
public:
    virtual ~GuiExchangeInterface() = default;
    virtual int setText(const char* widget, const char* text) = 0;
    // Fills buffer (bufferSize bytes) with the widget's text, terminated.
    virtual int getText(const char* widget, char* buffer, int& bufferSize) = 0;
    virtual int setEnabled(const char* widget, bool& enabled) = 0;
    virtual int setComboIndex(const char* widget, int& index) = 0;
    virtual int comboIndex(const char* widget) = 0;
    virtual int setChecked(const char* widget, int& checked) = 0;
    // Non-zero when the check box or button is checked.
    virtual int isChecked(const char* widget) = 0;
    virtual int messageBox(const char* title, const char* text) = 0;
    virtual int setTextProperty(const char* widget, const char* property, const char* text) = 0;
    virtual int setIntProperty(const char* widget, const char* property, int& value) = 0;
    virtual int intProperty(const char* widget, const char* property, int& value) = 0;
    virtual int setDoubleProperty(const char* widget, const char* property, double& value) = 0;
    virtual int doubleProperty(const char* widget, const char* property, double& value) = 0;
};

class GuiLoaderInterface {
public:
    virtual ~GuiLoaderInterface() = default;
    // 0 when the description file was loaded.
    virtual int load(const char* fileName, int& deviceKind, int& instanceIndex) = 0;
    virtual GuiExchangeInterface* exchange() = 0;
    // Runs the dialog modally; returns once it has closed.
    virtual int run(bool& okPressed) = 0;
};

// Receives the events of the dialogs the driver runs.
class X2GUIEventInterface {
public:
    virtual void handleGuiEvent(GuiExchangeInterface* exchange, const char* eventName) = 0;

protected:
    ~X2GUIEventInterface() = default;
};
