// Every failure a host shows, in one sentence: the only place one is made.
#include <string>

#include "host/change_readback.h"
#include "host/mount_host.h"
#include "host/serial_errors.h"
#include "tolvane/x2/result_codes.h"

namespace tolvane::host {
namespace {

struct ProblemWords {
    int code;
    const char* sentence;
};

// LinkLost has no row, because its sentence needs a cause; describeNow handles it before looking
// here.
constexpr ProblemWords MotionProblemWords[] = {
    {motion_problem::NotLinked, "the mount is not connected"},
    {motion_problem::Parked, "the mount is parked: unpark first"},
    {motion_problem::Parking, "the mount is parking: wait for the park, or abort it"},
    {motion_problem::Unparking, "the mount is unparking: wait for the unpark to end"},
    {motion_problem::Slewing, "the mount is slewing: wait for the end of the slew, or abort it"},
    {motion_problem::SiteUnset, "the mount's site is not set"},
    {motion_problem::AxisMoving, "the mount is moving by hand: stop the move first"},
    {motion_problem::PulseRunning, "a guide pulse runs: wait for its end"},
};

// describe() compares against this exact text to learn that no better words were found, so both
// must keep using this function.
std::string fallback(int code) { return "the command failed with code " + std::to_string(code); }

}  // namespace

const char* motion_problem::sentence(int code) {
    for (const ProblemWords& entry : MotionProblemWords)
        if (entry.code == code) return entry.sentence;
    // The nullptr sends describeNow on to its next source of words.
    return nullptr;
}

std::string motion_problem::linkLostSentence(const std::string& cause) {
    return "the link to the mount is lost (" + cause + "); linking again";
}

// Swaps the general CommandFailed for the code in the plug-in's record. An Ok there means nothing
// is recorded, and the general code stays.
int MountHost::causeOf(int code) const {
    if (code != result::CommandFailed) return code;
    const int last = plugin_.refusals().lastRefusalCode();
    return last != result::Ok ? last : code;
}

std::string MountHost::describe(int code) const {
    // A slew start's lost reply, with the stop that followed, until another failure.
    if (code != result::Ok && code == unansweredStart_.code &&
        plugin_.refusals().lastRefusalCode() == result::Ok)
        return unansweredStart_.words;
    const std::string now = describeNow(code);
    // A failed read of the last poll, once the plug-in's record holds another.
    const bool pollsFailure = link_ == LinkState::Up && !last_.read && code == last_.pollCode &&
                              !last_.pollProblem.empty();
    // The poll's own words step in only where describeNow had nothing but the number. If the last
    // poll failed with code 7 and 7 has no words, the caller reads pollProblem instead of "the
    // command failed with code 7".
    if (pollsFailure && now == fallback(code)) return last_.pollProblem;
    return now;
}

// Sources are tried from the most particular to the least: a lost link, the two tables, the
// plug-in's record, the serial port, then the bare number. Changing the order changes which
// sentence wins.
std::string MountHost::describeNow(int code) const {
    if (code == result::Ok) return "";
    const bool notLinked = code == result::NotLinked || code == motion_problem::NotLinked;
    // A plain "not linked" is told as a lost link while the host is in the Lost state, so the user
    // learns the cause.
    if (code == motion_problem::LinkLost || (notLinked && link_ == LinkState::Lost))
        return motion_problem::linkLostSentence(lossProblem_);
    if (const char* words = motion_problem::sentence(code)) return words;
    if (const char* words = change_problem::sentence(code)) return words;
    const int last = plugin_.refusals().lastRefusalCode();
    // The record may belong to an earlier failure, so its words are used only when the code
    // matches it or is the general CommandFailed.
    if (last != result::Ok && (code == last || code == result::CommandFailed)) {
        // The plug-in's words, the port's own for a failure of the line.
        const std::string words = plugin_.lastRefusal();
        // Empty words fall through to the sources below.
        if (!words.empty()) return words;
    }
    if (isSerialError(code)) {
        const std::string port = plugin_.portProblem();
        return port.empty() ? serialErrorText(code) : port;
    }
    // Serves result::NotLinked; motion_problem::NotLinked already found its row in the table
    // above.
    if (notLinked) return motion_problem::sentence(motion_problem::NotLinked);
    return fallback(code);
}

}  // namespace tolvane::host
