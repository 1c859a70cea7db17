/*
 * Checks which holds and jogs lapse when their client stops sending, with the time passed in so
 * that nothing sleeps. A test registers holds or jogs, reports requests through heard, and reads
 * the next deadline from nextDue. Asking due at a time returns what has lapsed by then and drops
 * it, so a second call does not report it again.
 */
#include "host/client_silence.h"

#include <gtest/gtest.h>

namespace tolvane::host {
namespace {

using namespace std::chrono_literals;
using Clock = ClientSilence::Clock;

const Clock::time_point Start = Clock::time_point{} + 1000s;

TEST(ClientSilence, AHoldLapsesAfterHoldLapseWithoutARequestAndOnlyOnce) {
    ClientSilence silence;
    silence.hold(1, Start);
    silence.hold(2, Start);
    EXPECT_EQ(Start + ClientSilence::HoldLapse, silence.nextDue());
    // Client 2 keeps polling; client 1 went away.
    for (auto at = Start; at < Start + ClientSilence::HoldLapse; at += 3s) silence.heard(2, at);
    // The limit is inclusive: nothing 1 ms before it, a lapse exactly on it.
    EXPECT_FALSE(silence.due(Start + ClientSilence::HoldLapse - 1ms).any());
    const ClientSilence::Lapses lapsed = silence.due(Start + ClientSilence::HoldLapse);
    EXPECT_EQ(std::vector<ClientSilence::ClientId>{1}, lapsed.holds);
    EXPECT_TRUE(lapsed.jogs.empty());
    EXPECT_FALSE(silence.due(Start + ClientSilence::HoldLapse + 1s).any());
    silence.release(2);
    EXPECT_EQ(Clock::time_point::max(), silence.nextDue());
    EXPECT_FALSE(silence.due(Start + 1h).any());
}

TEST(ClientSilence, AJogIsStoppedOnceItsOwnClientIsSilentWhateverOthersSend) {
    ClientSilence silence;
    silence.hold(1, Start);
    silence.hold(2, Start);
    silence.jogStarted(RaAxis, 1, Start + 1s);
    silence.jogStarted(DecAxis, 2, Start + 2s);
    silence.heard(2, Start + 5s);
    // Client 1's jog counts from its start at 1 s; the request at 5 s was client 2's and does not
    // extend it.
    EXPECT_EQ(Start + 1s + ClientSilence::JogSilence, silence.nextDue());
    const ClientSilence::Lapses lapsed = silence.due(Start + 1s + ClientSilence::JogSilence);
    ASSERT_EQ(1u, lapsed.jogs.size());
    EXPECT_EQ(RaAxis, lapsed.jogs[0].axis);
    EXPECT_EQ(1u, lapsed.jogs[0].client);
    EXPECT_TRUE(lapsed.holds.empty());
    // The Dec jog's client still talks; once it ends, nothing of it is due.
    silence.jogEnded(DecAxis);
    EXPECT_FALSE(silence.due(Start + 5s + ClientSilence::JogSilence).any());
}

TEST(ClientSilence, AJogOfAClientThatNeverConnectedIsStoppedAndItsClientForgotten) {
    ClientSilence silence;
    silence.jogStarted(RaAxis, 7, Start);
    EXPECT_EQ(1u, silence.due(Start + ClientSilence::JogSilence).jogs.size());
    // The latest time point means nothing is waited for, so client 7 left no entry behind.
    EXPECT_EQ(Clock::time_point::max(), silence.nextDue());
}

}  // namespace
}  // namespace tolvane::host
