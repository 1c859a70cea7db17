#pragma once
// The headless dialog host: loaders whose dialogs are in-memory widgets.
// What each dialog does when it runs (OK or Cancel, events raised while it is
// open, failures) is scripted per description file; every dialog, load, run
// and release is recorded. Single-threaded: dialogs run on the caller's thread.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/headless/headless_exchange.h"
#include "tolvane/x2/gui_services.h"

namespace tolvane::headless {

class HeadlessDialog;

// What happens to the next dialog loaded from one description file.
struct ScriptedDialog {
    enum class Stage { Never, Load, Exchange, Run };

    bool okPressed = false;        // how the user closes it
    int loadResult = 0;            // non-zero: load fails with it
    bool withExchange = true;      // false: the loader hands out no exchange
    int runResult = 0;             // non-zero: run fails with it (after whileOpen)
    Stage throwAt = Stage::Never;  // the loader throws at this stage
    // Called during run, while the dialog is open: the user's actions.
    std::function<void(HeadlessDialog&)> whileOpen;
};

// One dialog loaded through one loader.
class HeadlessDialog {
public:
    HeadlessDialog(std::string fileName, int deviceKind, int instanceIndex,
                   X2GUIEventInterface* eventSink, ScriptedDialog script);

    const std::string& fileName() const { return fileName_; }
    int deviceKind() const { return deviceKind_; }
    int instanceIndex() const { return instanceIndex_; }
    const ScriptedDialog& script() const { return script_; }
    HeadlessExchange& exchange() { return exchange_; }
    const HeadlessExchange& exchange() const { return exchange_; }
    int runs() const { return runs_; }
    bool running() const { return running_; }
    bool released() const { return released_; }

    // ---- the user, while the dialog is open ----
    // Delivers the event to the driver with this dialog's exchange.
    void raise(const std::string& eventName);
    // A click on an enabled button raises "on_<button>_clicked"; false when disabled.
    bool press(const std::string& button);
    void type(const std::string& widget, const std::string& text);
    void choose(const std::string& combo, int index);
    void tick(const std::string& box, bool checked);
    void setValue(const std::string& widget, double value);  // double "value"
    void setIntValue(const std::string& widget, int value);  // integer "value"

private:
    friend class HeadlessGuiLoader;

    std::string fileName_;
    int deviceKind_;
    int instanceIndex_;
    X2GUIEventInterface* eventSink_;
    ScriptedDialog script_;
    HeadlessExchange exchange_;
    int runs_ = 0;
    bool running_ = false;
    bool released_ = false;
};

class HeadlessGui;

class HeadlessGuiLoader final : public GuiLoaderInterface {
public:
    HeadlessGuiLoader(HeadlessGui& gui, X2GUIEventInterface* eventSink);
    ~HeadlessGuiLoader() override;  // the release
    HeadlessGuiLoader(const HeadlessGuiLoader&) = delete;
    HeadlessGuiLoader& operator=(const HeadlessGuiLoader&) = delete;

    int load(const char* fileName, int& deviceKind, int& instanceIndex) override;
    GuiExchangeInterface* exchange() override;
    int run(bool& okPressed) override;

private:
    HeadlessGui& gui_;
    X2GUIEventInterface* eventSink_;
    std::shared_ptr<HeadlessDialog> dialog_;
};

// Scripts, records and hands out loaders. Outlives every loader it made.
class HeadlessGui {
public:
    using LoaderFactory = std::function<GuiLoaderInterface*(X2GUIEventInterface*)>;
    using OwnedLoaderFactory =
        std::function<std::unique_ptr<GuiLoaderInterface>(X2GUIEventInterface*)>;

    // The result of a run on a loader that loaded nothing.
    static constexpr int NothingLoaded = 1;

    // The next dialog of fileName follows script; scripts queue up in order.
    void script(const std::string& fileName, ScriptedDialog next);
    // Used when no script is queued for fileName (Cancel, unless set).
    void setDefault(const std::string& fileName, ScriptedDialog fallback);

    // Makes a loader whose dialogs report to eventSink; delete releases it.
    GuiLoaderInterface* makeLoader(X2GUIEventInterface* eventSink);
    LoaderFactory loaderFactory();
    // The same, for a facade that owns what it hands out.
    OwnedLoaderFactory ownedLoaderFactory();

    // ---- record ----
    int loadersMade() const { return loadersMade_; }
    int loadersReleased() const { return loadersReleased_; }
    int loadersOutstanding() const { return loadersMade_ - loadersReleased_; }
    int loads() const { return loads_; }
    int runs() const { return runs_; }
    // Every dialog loaded, in order of loading.
    const std::vector<std::shared_ptr<HeadlessDialog>>& dialogs() const { return dialogs_; }
    // The dialogs of fileName, in order.
    std::vector<HeadlessDialog*> dialogsOf(const std::string& fileName) const;
    // The last dialog of fileName; null when there was none.
    HeadlessDialog* last(const std::string& fileName) const;
    // Dialogs in their run right now, outermost first.
    std::vector<HeadlessDialog*> openDialogs() const;

private:
    friend class HeadlessGuiLoader;

    ScriptedDialog nextScript(const std::string& fileName);

    std::map<std::string, std::deque<ScriptedDialog>> scripts_;
    std::map<std::string, ScriptedDialog> defaults_;
    std::vector<std::shared_ptr<HeadlessDialog>> dialogs_;
    int loadersMade_ = 0;
    int loadersReleased_ = 0;
    int loads_ = 0;
    int runs_ = 0;
};

}  // namespace tolvane::headless
