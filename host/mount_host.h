#pragma once
// The one mount session every host runs over the plug-in: the link and its
// re-link schedule, the poll, the motions this host started and their stops,
// whether a motion may start, and every failure in words.
//
// Not thread-safe: a host calls it from one thread at a time (its command
// lock, or its event loop). Time is injected, for the re-link schedule and the
// end of a search.
#include <chrono>
#include <functional>
#include <string>

#include "host/motion_ledger.h"
#include "host/motion_problem.h"
#include "host/mount_identity.h"
#include "host/mount_snapshot.h"
#include "host/plugin_mount.h"
#include "host/tracking_request.h"

namespace tolvane::host {

// What stopWhatIStarted did.
struct StopReport {
    int code = 0;       // Ok, or the first failed stop's code (LinkLost: the mount unreached)
    std::string words;  // what was stopped, or did not stop; "" when nothing ran
};

class MountHost {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;
    // Waits until the time given, on now's clock.
    using Wait = std::function<void(Clock::time_point)>;

    // Consecutive failed polls after which the link counts as lost.
    static constexpr int FailedPollLimit = 3;
    // The waits before each attempt to link again after a loss, the last repeated:
    // 0.5, 1, 2, 4 s, then every 5 s.
    static Clock::duration relinkDelay(int attempt);
    // A search, zero goto or flats goto counts as ended once the status, read this
    // long after its start, says the mount does not slew.
    static constexpr std::chrono::milliseconds SearchSettle{2500};
    // A park that neither slews nor has ended this long after it began, by a
    // status read then, never started; one not ended within the limit is stopped.
    static constexpr std::chrono::seconds ParkStartLimit{3};
    static constexpr std::chrono::seconds ParkTimeLimit{600};

    // plugin outlives this host; now is the steady clock unless a test gives one,
    // and wait sleeps on it unless a test gives its own.
    explicit MountHost(PluginMount& plugin, Now now = {}, Wait wait = {});
    MountHost(const MountHost&) = delete;
    MountHost& operator=(const MountHost&) = delete;

    PluginMount& plugin() const { return plugin_; }

    // ---- the link ----
    // Closes a stale link, opens it: Ok, or the plug-in's code (describe says why).
    // Empties the ledger, the failed polls and the schedule; reads the identity,
    // then polls once (lastPoll).
    int openLink();
    // What the last openLink stopped, in words: the stops owed from before
    // (inheritOwedStops); "" when it owed none.
    const std::string& stoppedAtLink() const { return stoppedAtLink_; }
    // The stops a closeLink could not send (the mount unreached): a ledger of
    // cut-off and unsure motions alone. A host that makes a new MountHost for
    // the next link hands them on; openLink sends them first.
    MotionLedger owedStops() const;
    void inheritOwedStops(const MotionLedger& owed);
    // Stops what this host started (stopWhatIStarted), then closes the link: Down.
    // What was stopped, in words ("" when nothing ran); a stop it could not send
    // is kept for the next openLink (owedStops).
    std::string closeLink();
    LinkState linkState() const { return link_; }
    bool linked() const { return link_ == LinkState::Up; }
    // The line failed: the moves that ran are kept as cut off, the link closed,
    // the first re-link due after relinkDelay(0). code is the failure's.
    void loseLink(int code);
    // Why the link was lost, in words ("" unless Lost).
    const std::string& lossProblem() const { return lossProblem_; }
    // When the next re-link attempt is due; Clock::time_point::max() unless Lost.
    Clock::time_point nextRelinkAt() const { return nextRelinkAt_; }
    // One attempt now (the host's timer calls it at nextRelinkAt): Ok once linked
    // again, the moves and pulses the line cut off stopped (stopped says what, in
    // words; a goto or park runs on, followed), the identity read and one poll
    // made; else its code, and the next attempt scheduled.
    int relink(std::string& stopped);
    int relinkAttempts() const { return relinkAttempt_; }
    const MountIdentity& identity() const { return identity_; }

    // ---- the poll ----
    // Reads position, pier side, tracking, parked and status into snapshot, and
    // follows the ledger's motions (their ends in snapshot.ended). Ok, or the
    // failed read's code (any of them, or a motion's end query): the snapshot
    // says so (read false, pollCode, pollProblem) and motionProblem answers it
    // until a poll reads again; after FailedPollLimit failures in a row, loseLink.
    // Not linked: the snapshot says so (link, read false) and NotLinked.
    // A pulse whose stop falls due before a poll would end defers the poll:
    // Ok, nothing sent, snapshot the last poll's with deferred set.
    int poll(MountSnapshot& snapshot);
    int failedPolls() const { return failedPolls_; }
    // What the last poll read (or the first, made at link).
    const MountSnapshot& lastPoll() const { return last_; }

    // ---- the motions this host started ----
    const MotionLedger& ledger() const { return ledger_; }
    // motion_problem::None when kind may start now on axis (AnyAxis but for Jog
    // and Pulse), else the first of: not linked, lost, the last poll's failed
    // read (its code), parking, unparking,
    // parked, slewing (a search or flats goto replaces one running), site unset,
    // a jog, a pulse of this host. Judged on the ledger and the last poll;
    // tracking on minds only the park.
    int motionProblem(MotionKind kind, int axis = AnyAxis) const;

    // The verbs: each asks motionProblem, then the plug-in, and notes what started
    // in the ledger. A jog or pulse whose reply timed out is noted as unsure; a
    // slew's (a goto, park, unpark, search or flats goto) is stopped at once and
    // read back (describe tells both), unsure until it stood. Ok, a
    // motion_problem code, or the plug-in's code.
    int startGoto(double rightAscension, double declination);
    int sync(double rightAscension, double declination);
    int startPark();    // Ok at once, nothing sent, when parked or parking already
    int startUnpark();  // Ok at once, nothing sent, when not parked
    int startJog(int direction, int rateIndex);
    int endJog(int axis);  // sent whether or not a jog of this host runs
    // length: when the host's timer will end it (the poll gives way to that stop); 0: unknown.
    int startPulse(int direction, std::chrono::milliseconds length = std::chrono::milliseconds{0});
    int endPulse(int axis);
    // How the last axis stop (endJog, endPulse) was taken when the first
    // try was refused, in words; "" when the first took or none ran.
    const std::string& stopNote() const { return stopNote_; }
    int startZeroSearch();
    int startZeroGoto();
    int startFlats();
    // Tracking on at the request's rate (refused parked, parking or unparking), or off.
    int setTracking(const TrackingRequest& request);
    // The mount's stop of all motion, tracking on (trackingToo: the plug-in's
    // abortMotion, tracking off too); the ledger empties whatever the answer.
    int abort(bool trackingToo = false);

    // The stop of everything in the ledger, the unsure starts too: the mount's
    // stop-all for a slew, each axis's stop for a jog or pulse; a lost link is
    // tried once first. Every way out calls it.
    StopReport stopWhatIStarted();

    // Once the mount acknowledged a stop: whether it stands, read back from the
    // mount (host/standstill.h) within a second. Ok with moving set, or the
    // failed read's code.
    int readWhetherMoving(bool& moving);

    // ---- words ----
    // The only sentence for a failure: a motion_problem code in the session's
    // words, a lost link with its cause; the plug-in's last refusal (and its failed step, the port's words
    // for a failure of the line) when code is its; "the command failed with
    // code N" when nothing says more. "" for Ok.
    // The last poll's failure, when code is its, in the words the poll found.
    std::string describe(int code) const;
    // The plug-in's code behind code: the last refusal's for a CommandFailed.
    int causeOf(int code) const;

private:
    // The link is up again: counters, schedule and identity anew, one poll.
    void linkUp();
    // Ok, or the code of an end query that failed.
    int followMotions(MountSnapshot& read);
    // A failed read of the poll: counted, kept in lastPoll, said in snapshot.
    int failedPoll(MountSnapshot& snapshot, int code);
    // describe, without the last poll's words.
    std::string describeNow(int code) const;
    // A start that failed with code: noted as unsure (a slew, or axis's move)
    // when its reply timed out. code comes back.
    int failedStart(int code, int axis = AnyAxis);
    // A slew start whose reply was lost or late: the mount may slew unseen, so it
    // is told to stop and read back; what came of it is kept for describe(code).
    void stopUnansweredSlew(int code);
    // The zero search, zero goto or flats goto: one running at a time.
    int startSearch(MotionKind kind, int (MountFeaturesInterface::*start)(),
                    bool MotionLedger::*running);
    // The position and tracking once a motion ended.
    void readEndPosition(MountSnapshot& read);
    SlewKind slewKind() const;
    // A status read before a motion of this host ended or stopped may still say
    // it slews: no slew is taken for the mount's own until it is SearchSettle old.
    void quieten();
    int followPark(MountSnapshot& read);
    // The axis stop for each jog or pulse (only those the line cut off).
    void stopAxes(bool cutOffOnly, StopReport& report);
    // axis's stop, tried twice, then the mount's stop of all motion: Ok once one
    // took (stopNote_ says which, past the first); the ledger follows.
    int stopAxis(int axis);
    // The stop of all motion took: nothing of this host moves.
    void forgetAllMotion();
    // At link: the owed stops sent (stoppedAtLink_).
    void sendOwedStops(const MotionLedger& owed);
    // After a link, a second position read some time after the first: an axis
    // moving faster than tracking explains, with no slew reported, is stopped.
    void checkMotionAtLink(MountSnapshot& read);
    // A pulse's stop falls due before a poll started now would end.
    bool pulseStopDueDuringPoll() const;

    PluginMount& plugin_;
    Now now_;
    Wait wait_;
    LinkState link_ = LinkState::Down;
    std::string lossProblem_;
    int relinkAttempt_ = 0;
    Clock::time_point nextRelinkAt_ = Clock::time_point::max();
    int failedPolls_ = 0;
    MountIdentity identity_;
    MountSnapshot last_;
    MotionLedger ledger_;
    bool foundSlew_ = false;  // the mount slews on its own
    // The last slew start whose reply never came, and its sentence with the stop's outcome.
    struct UnansweredStart {
        int code = 0;
        std::string words;
    } unansweredStart_;
    Clock::time_point quietUntil_{};
    // A park stopped at its time limit: the mount's slewing is that park's until
    // a status says it stands still.
    bool stoppedParkSlews_ = false;
    std::string stoppedAtLink_;
    std::string stopNote_;
    // The link's first position, to judge motion nobody started.
    bool motionCheckDue_ = false;
    Clock::time_point linkReadAt_{};
    double linkRightAscension_ = 0.0;
    double linkDeclination_ = 0.0;
    // When each axis's pulse stop falls due; max when none.
    Clock::time_point pulseStopAt_[AxisCount] = {Clock::time_point::max(), Clock::time_point::max()};
    Clock::duration pollLength_{};  // the longest poll's time on the line, this link
};

}  // namespace tolvane::host
