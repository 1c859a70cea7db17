#pragma once
// A host whose clients poll, and may vanish without a word (a laptop shut, a
// network gone): a client that sent nothing for HoldLapse loses its hold on the
// mount, as if it had disconnected, and a jog it started is stopped once it sent
// nothing for JogSilence. Connected clients poll every few seconds.
//
// Not thread-safe; time is the caller's.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "host/motion_ledger.h"

namespace tolvane::host {

class ClientSilence {
public:
    using Clock = std::chrono::steady_clock;
    using ClientId = std::uint32_t;

    static constexpr std::chrono::seconds HoldLapse{30};
    static constexpr std::chrono::seconds JogSilence{5};

    // Any request from client.
    void heard(ClientId client, Clock::time_point now);
    // The client connected (holds the mount) or disconnected.
    void hold(ClientId client, Clock::time_point now);
    void release(ClientId client);
    // A jog on the plug-in's axis, started by client; or that axis's jog ended.
    void jogStarted(int axis, ClientId client, Clock::time_point now);
    void jogEnded(int axis);

    struct JogLapse {
        int axis;  // the plug-in's
        ClientId client;
    };
    struct Lapses {
        std::vector<ClientId> holds;  // released here
        std::vector<JogLapse> jogs;   // ended here
        bool any() const { return !holds.empty() || !jogs.empty(); }
    };
    // What lapsed by now, each once.
    Lapses due(Clock::time_point now);
    // When the next lapse falls due; Clock::time_point::max() when none can.
    Clock::time_point nextDue() const;

private:
    Clock::time_point lastHeard(ClientId client) const;

    std::map<ClientId, Clock::time_point> lastHeard_;
    std::set<ClientId> holding_;
    std::optional<ClientId> jogClient_[AxisCount];
};

}  // namespace tolvane::host
