#pragma once
// Records the dialog events a loader raises; an optional reaction runs on each.
#include <functional>
#include <string>
#include <vector>

#include "tolvane/x2/gui_services.h"

namespace tolvane::testing {

class RecordingEventSink final : public X2GUIEventInterface {
public:
    struct Event {
        GuiExchangeInterface* exchange;
        std::string name;
    };

    void handleGuiEvent(GuiExchangeInterface* exchange, const char* eventName) override {
        events.push_back({exchange, eventName});
        if (reaction) reaction(*exchange, events.back().name);
    }

    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (const Event& event : events) all.push_back(event.name);
        return all;
    }
    // The events but the timer's, which may tick at any moment of a run.
    std::vector<std::string> clicks() const {
        std::vector<std::string> buttons;
        for (const Event& event : events) {
            if (event.name != "on_timer") buttons.push_back(event.name);
        }
        return buttons;
    }

    std::vector<Event> events;
    std::function<void(GuiExchangeInterface&, const std::string&)> reaction;
};

}  // namespace tolvane::testing
