/*
 * Turns the silence of clients into lapsed jogs and holds. Requests, connections and jog starts
 * all refresh one time per client; due() measures it against the caller's clock and drops what
 * lapsed, and nextDue() tells when to ask again.
 */
#include "host/client_silence.h"

#include <algorithm>

namespace tolvane::host {

void ClientSilence::heard(ClientId client, Clock::time_point now) {
    Clock::time_point& last = lastHeard_[client];
    // A new entry starts at the clock's epoch; max also keeps a late-delivered older time from
    // turning the clock back.
    last = std::max(last, now);
}

void ClientSilence::hold(ClientId client, Clock::time_point now) {
    heard(client, now);
    holding_.insert(client);
}

void ClientSilence::release(ClientId client) {
    holding_.erase(client);
    const bool jogging = std::any_of(std::begin(jogClient_), std::end(jogClient_),
                                     [client](const auto& owner) { return owner == client; });
    // A jog outlives its client's hold and still needs this time to lapse.
    if (!jogging) lastHeard_.erase(client);
}

void ClientSilence::jogStarted(int axis, ClientId client, Clock::time_point now) {
    heard(client, now);
    jogClient_[axis] = client;
}

void ClientSilence::jogEnded(int axis) {
    const std::optional<ClientId> owner = jogClient_[axis];
    // Cleared before release(), which would otherwise find this axis still owned and keep the
    // time.
    jogClient_[axis].reset();
    if (owner && holding_.count(*owner) == 0) release(*owner);
}

ClientSilence::Clock::time_point ClientSilence::lastHeard(ClientId client) const {
    const auto found = lastHeard_.find(client);
    return found == lastHeard_.end() ? Clock::time_point{} : found->second;
}

ClientSilence::Lapses ClientSilence::due(Clock::time_point now) {
    Lapses lapses;
    for (int axis = 0; axis < AxisCount; ++axis) {
        if (jogClient_[axis] && now - lastHeard(*jogClient_[axis]) >= JogSilence) {
            lapses.jogs.push_back({axis, *jogClient_[axis]});
            // A client without a hold that jogs both axes keeps its time until the second jog
            // ends, so both are judged alike.
            jogEnded(axis);
        }
    }
    for (const ClientId client : std::set<ClientId>(holding_))
        if (now - lastHeard(client) >= HoldLapse) lapses.holds.push_back(client);
    for (const ClientId client : lapses.holds) release(client);
    return lapses;
}

// A client heard at 100 s that holds and jogs gives 105 s, the earlier of 105 and 130.
ClientSilence::Clock::time_point ClientSilence::nextDue() const {
    Clock::time_point next = Clock::time_point::max();
    for (const auto& owner : jogClient_)
        if (owner) next = std::min(next, lastHeard(*owner) + JogSilence);
    for (const ClientId client : holding_) next = std::min(next, lastHeard(client) + HoldLapse);
    return next;
}

}  // namespace tolvane::host
