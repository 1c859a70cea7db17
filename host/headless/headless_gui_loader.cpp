/*
 * Plays the part of a dialog toolkit with in-memory dialogs that scripts drive. A loader's load
 * takes the next script for its description file and creates a dialog shared with the HeadlessGui
 * record; exchange then hands out the dialog's widgets, and run lets the script's whileOpen act as
 * the user before reporting the scripted button and result. Until a load succeeds, exchange gives
 * null and run gives NothingLoaded. Loaders keep their counts in the HeadlessGui they refer to, so
 * it has to outlive them.
 */
#include "host/headless/headless_gui_loader.h"

#include <stdexcept>
#include <utility>

namespace tolvane::headless {
namespace {

std::string textOf(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

// The loader passes Load, Exchange or Run here, so a script left at Stage::Never does not throw.
void throwIfScripted(const ScriptedDialog& script, ScriptedDialog::Stage stage) {
    if (script.throwAt == stage) throw std::runtime_error("headless dialog failure");
}

// Clears the running mark however the user's actions end.
class RunningMark {
public:
    explicit RunningMark(bool& running) : running_(running) { running_ = true; }
    ~RunningMark() { running_ = false; }
    RunningMark(const RunningMark&) = delete;
    RunningMark& operator=(const RunningMark&) = delete;

private:
    bool& running_;
};

}  // namespace

// ---- HeadlessDialog ----

HeadlessDialog::HeadlessDialog(std::string fileName, int deviceKind, int instanceIndex,
                               X2GUIEventInterface* eventSink, ScriptedDialog script)
    : fileName_(std::move(fileName)),
      deviceKind_(deviceKind),
      instanceIndex_(instanceIndex),
      eventSink_(eventSink),
      script_(std::move(script)) {}

// Without a sink the event is dropped. Otherwise the call is synchronous: the handler has returned
// before the script's next action runs.
void HeadlessDialog::raise(const std::string& eventName) {
    if (eventSink_ != nullptr) eventSink_->handleGuiEvent(&exchange_, eventName.c_str());
}

// For instance press("ok") raises "on_ok_clicked". True means the button was enabled, not that a
// sink received the event.
bool HeadlessDialog::press(const std::string& button) {
    if (!exchange_.widget(button).enabled) return false;
    raise("on_" + button + "_clicked");
    return true;
}

// Like the other setters below, this only changes widget state. A script that needs the driver to
// react must call raise afterwards.
void HeadlessDialog::type(const std::string& widget, const std::string& text) {
    exchange_.widget(widget).text = text;
}

void HeadlessDialog::choose(const std::string& combo, int index) {
    exchange_.widget(combo).comboIndex = index;
}

void HeadlessDialog::tick(const std::string& box, bool checked) {
    exchange_.widget(box).checked = checked ? 1 : 0;
}

void HeadlessDialog::setValue(const std::string& widget, double value) {
    exchange_.widget(widget).doubleProperties["value"] = value;
}

void HeadlessDialog::setIntValue(const std::string& widget, int value) {
    exchange_.widget(widget).intProperties["value"] = value;
}

// ---- HeadlessGuiLoader ----

HeadlessGuiLoader::HeadlessGuiLoader(HeadlessGui& gui, X2GUIEventInterface* eventSink)
    : gui_(gui), eventSink_(eventSink) {
    ++gui_.loadersMade_;
}

HeadlessGuiLoader::~HeadlessGuiLoader() {
    // The record still shares the dialog, so it is marked rather than destroyed and can be
    // inspected after the loader is gone.
    if (dialog_ != nullptr) dialog_->released_ = true;
    ++gui_.loadersReleased_;
}

int HeadlessGuiLoader::load(const char* fileName, int& deviceKind, int& instanceIndex) {
    ++gui_.loads_;
    // The script is used up even when this load then throws or fails, so a queued failure affects
    // one load and the next load moves on to the next script.
    ScriptedDialog script = gui_.nextScript(textOf(fileName));
    throwIfScripted(script, ScriptedDialog::Stage::Load);
    if (script.loadResult != 0) return script.loadResult;
    dialog_ = std::make_shared<HeadlessDialog>(textOf(fileName), deviceKind, instanceIndex,
                                               eventSink_, std::move(script));
    gui_.dialogs_.push_back(dialog_);
    return 0;
}

GuiExchangeInterface* HeadlessGuiLoader::exchange() {
    if (dialog_ == nullptr) return nullptr;
    throwIfScripted(dialog_->script_, ScriptedDialog::Stage::Exchange);
    return dialog_->script_.withExchange ? &dialog_->exchange_ : nullptr;
}

int HeadlessGuiLoader::run(bool& okPressed) {
    ++gui_.runs_;
    if (dialog_ == nullptr) return HeadlessGui::NothingLoaded;
    HeadlessDialog& dialog = *dialog_;
    ++dialog.runs_;
    throwIfScripted(dialog.script_, ScriptedDialog::Stage::Run);
    {
        // The inner block ends the mark before the result is reported, so openDialogs lists this
        // dialog only during whileOpen. A dialog run from inside whileOpen is listed as well.
        RunningMark mark(dialog.running_);
        if (dialog.script_.whileOpen) dialog.script_.whileOpen(dialog);
    }
    // A failed run still reports the button, as a careless host might.
    okPressed = dialog.script_.okPressed;
    return dialog.script_.runResult;
}

// ---- HeadlessGui ----

void HeadlessGui::script(const std::string& fileName, ScriptedDialog next) {
    scripts_[fileName].push_back(std::move(next));
}

void HeadlessGui::setDefault(const std::string& fileName, ScriptedDialog fallback) {
    defaults_[fileName] = std::move(fallback);
}

// Queued scripts are consumed in order, while the default is copied and can serve repeatedly. With
// one script queued and a default set, the first load takes the queued one and later loads take
// the default.
ScriptedDialog HeadlessGui::nextScript(const std::string& fileName) {
    auto queued = scripts_.find(fileName);
    if (queued != scripts_.end() && !queued->second.empty()) {
        ScriptedDialog next = std::move(queued->second.front());
        queued->second.pop_front();
        return next;
    }
    auto fallback = defaults_.find(fileName);
    return fallback != defaults_.end() ? fallback->second : ScriptedDialog{};
}

GuiLoaderInterface* HeadlessGui::makeLoader(X2GUIEventInterface* eventSink) {
    return new HeadlessGuiLoader(*this, eventSink);
}

HeadlessGui::LoaderFactory HeadlessGui::loaderFactory() {
    return [this](X2GUIEventInterface* eventSink) { return makeLoader(eventSink); };
}

HeadlessGui::OwnedLoaderFactory HeadlessGui::ownedLoaderFactory() {
    return [this](X2GUIEventInterface* eventSink) {
        return std::unique_ptr<GuiLoaderInterface>(makeLoader(eventSink));
    };
}

// The pointers are borrowed from the record, which keeps its dialogs for as long as this object
// lives.
std::vector<HeadlessDialog*> HeadlessGui::dialogsOf(const std::string& fileName) const {
    std::vector<HeadlessDialog*> found;
    for (const auto& dialog : dialogs_)
        if (dialog->fileName() == fileName) found.push_back(dialog.get());
    return found;
}

HeadlessDialog* HeadlessGui::last(const std::string& fileName) const {
    const auto found = dialogsOf(fileName);
    return found.empty() ? nullptr : found.back();
}

std::vector<HeadlessDialog*> HeadlessGui::openDialogs() const {
    std::vector<HeadlessDialog*> open;
    for (const auto& dialog : dialogs_)
        if (dialog->running()) open.push_back(dialog.get());
    return open;
}

}  // namespace tolvane::headless
