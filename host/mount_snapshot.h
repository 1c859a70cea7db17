#pragma once
// What one poll of the mount read, in a struct the host owns and keeps.
#include <string>

namespace tolvane::host {

enum class LinkState {
    Down,  // never linked, or closed
    Up,
    Lost,  // the line failed while linked: linking again on the re-link schedule
};

// Which slew runs, as this host knows it.
enum class SlewKind {
    None,
    Goto,        // a goto this host started
    Park,        // a park this host started
    Unpark,      // an unpark this host started
    ZeroSearch,  // the search for the mechanical zero
    ZeroGoto,    // the goto to the zero position
    Flats,       // the goto to the flats position
    Elsewhere,   // the mount slews on its own: hand pad, meridian flip, another program
};

// Motions that ended during the poll that filled the snapshot.
struct MotionEnds {
    bool slew = false;    // a goto of this host (the target is in the ledger)
    bool park = false;    // parked now
    bool parkNeverStarted = false;  // the mount took the park command but does not park
    bool parkTimedOut = false;      // not parked within MountHost::ParkTimeLimit: stopped
    bool unpark = false;  // unparked now
    bool search = false;     // a zero search, zero goto or flats goto of this host
    bool elsewhere = false;  // a slew the mount made on its own
};

struct MountSnapshot {
    LinkState link = LinkState::Down;
    bool read = false;         // the last poll read the position
    int pollCode = 0;          // why it did not (0 when it did)
    std::string pollProblem;   // the same in words, said when it failed
    int failedPolls = 0;       // in a row; the link is lost at MountHost::FailedPollLimit

    double rightAscension = 0.0;  // hours
    double declination = 0.0;     // degrees
    bool beyondPole = false;      // the tube west of the pier, looking east

    bool tracking = false;
    double raRate = 0.0;   // arcseconds per second short of sidereal, as the plug-in reports
    double decRate = 0.0;  // arcseconds per second
    int rateCode = -1;     // the mount's tracking rate code; -1 before a status read

    bool parked = false;
    bool slewing = false;  // any slew of SlewKind, this host's or the mount's own
    SlewKind slewKind = SlewKind::None;
    int systemState = -1;  // the mount's state digit; -1 before a status read
    bool atZero = false;   // stopped at the zero position

    bool siteKnown = false;  // and then latitude and east longitude hold it
    double latitude = 0.0;
    double eastLongitude = 0.0;

    MotionEnds ended;
    // The poll gave way to a pulse's stop: nothing read, the rest is the last poll's.
    bool deferred = false;
    // What the session stopped in this poll, in words: motion at link nobody started.
    std::string stopped;
};

}  // namespace tolvane::host
