#pragma once
// What the one guard of host calls does around a call: whether the call needs
// the link, and whether it holds the host's I/O mutex.
#include "tolvane/x2/result_codes.h"

namespace tolvane::guard {

enum class Link { Needed, NotNeeded };
enum class IoMutex { Held, NotTaken };

struct Policy {
    Link link;
    IoMutex ioMutex;  // held: the call also owns the controller's failure record
};

// Reaches the mount: only while linked, in turn with every other such call.
inline constexpr Policy OnTheLink{Link::Needed, IoMutex::Held};
// Linked or not, in turn: opening and closing the link, the settings dialog's
// run, and the calls that wait for whoever holds the mount.
inline constexpr Policy InTurn{Link::NotNeeded, IoMutex::Held};
// Linked or not, without the mutex: answers from what the driver holds, the
// host's texts and settings, and the dialog's events (its run holds the mutex).
inline constexpr Policy Unlocked{Link::NotNeeded, IoMutex::NotTaken};

// What a guarded call answers when it may not run, or when it throws.
template <typename Result>
struct Fallback;
template <>
struct Fallback<int> {
    static constexpr int unlinked = result::NotLinked;
    static constexpr int failed = result::CommandFailed;
};
template <>
struct Fallback<bool> {
    static constexpr bool unlinked = false;
    static constexpr bool failed = false;
};
template <>
struct Fallback<double> {
    static constexpr double unlinked = 0.0;
    static constexpr double failed = 0.0;
};

}  // namespace tolvane::guard
