// abort and stop on a port another program holds: a tolvane holding it is asked to
// stop the mount; any other holder is named, with how to stop the mount there.
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ostream>

#include "tools/tolvane/echoed_argument.h"
#include "tools/tolvane/port_holders.h"
#include "tools/tolvane/stop_channel.h"
#include "tools/tolvane/subcommands.h"

namespace tolvane::cli {
namespace {

using Clock = std::chrono::steady_clock;

// A holder answers between two polls of its motion, or once its line's exchange ends.
constexpr std::chrono::seconds HolderAnswersWithin{10};
// A holder that left without answering freed the port: it is tried again this often.
constexpr int TimesThePortIsTried = 3;

enum class Reach {
    Answered,  // the holder stopped, or tried to
    Left,      // it went away unanswering: the port may be free
    Silent,    // no answer in time
    NoChannel  // no tolvane of this user takes requests for the port
};

struct Reached {
    Reach reach = Reach::NoChannel;
    PortHolder holder;
    StopAnswer answer;
    std::string problem;  // NoChannel: why, "" when no socket is there
};

// Connected, the request written: waits for the answer line.
Reached awaitAnswer(int connection, Reached reached, Clock::time_point deadline) {
    std::string line;
    char chunk[256];
    while (line.find('\n') == std::string::npos && line.size() < LongestStopAnswer) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd ready{connection, POLLIN, 0};
        const int woken = left > 0 ? ::poll(&ready, 1, static_cast<int>(left) + 1) : 0;
        if (woken < 0 && errno == EINTR) continue;
        if (woken <= 0) {
            reached.reach = Reach::Silent;
            return reached;
        }
        const ssize_t got = ::read(connection, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            reached.reach = Reach::Left;
            return reached;
        }
        line.append(chunk, static_cast<std::size_t>(got));
    }
    line.erase(line.find('\n') + 1);
    if (!readStopAnswer(line, reached.answer)) {
        reached.problem = "its answer was no stop's outcome";
        return reached;
    }
    // From another process: shown with control characters escaped.
    reached.answer.sentence = escaped(reached.answer.sentence);
    reached.reach = Reach::Answered;
    return reached;
}

Reached askHolder(const std::string& port, Clock::time_point deadline, std::ostream& notices) {
    Reached reached;
    const std::string path = stopChannelPath(port, false, reached.problem);
    if (path.empty()) return reached;
    struct stat found {};
    if (::lstat(path.c_str(), &found) != 0) return reached;
    if (!S_ISSOCK(found.st_mode) || found.st_uid != ::geteuid()) {
        reached.problem = path + " is not this user's socket";
        return reached;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return reached;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int connection = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connection < 0) return reached;
    ucred peer{};
    socklen_t size = sizeof peer;
    // A socket nobody listens at is one a holder left behind.
    if (::connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) {
        ::close(connection);
        return reached;
    }
    reached.holder = {peer.pid, programName(peer.pid)};
    if (peer.uid != ::geteuid()) {
        ::close(connection);
        reached.problem = path + " is served by another user's program";
        return reached;
    }
    // A holder that refuses at once may close first: its answer is still there to read.
    (void)!::send(connection, StopRequestText.data(), StopRequestText.size(), MSG_NOSIGNAL);
    notices << "tolvane: " << port << " is held by " << holderText(reached.holder)
            << ": asking it to stop all motion\n"
            << std::flush;
    reached = awaitAnswer(connection, reached, deadline);
    ::close(connection);
    return reached;
}

}  // namespace

std::string namingHolders(const std::string& busy, const std::string& port, bool howToStop) {
    const std::vector<PortHolder> holders = portHolders(port);
    if (holders.empty()) return busy;
    std::string named = busy + ": ";
    for (std::size_t index = 0; index < holders.size(); ++index)
        named += (index > 0 ? ", " : "") + holderText(holders[index]);
    if (howToStop) named += "; " + howToStopThere(holders.front());
    return named;
}

std::string abortThroughHolder(MountSession& session, const Request& request, Report& report,
                               Console& console, std::string busy) {
    const std::string& port = session.port();
    const Clock::time_point deadline = Clock::now() + HolderAnswersWithin;
    for (int tried = 1;; ++tried) {
        const Reached reached = askHolder(port, deadline, console.messages);
        const std::string holder = holderText(reached.holder);
        switch (reached.reach) {
        case Reach::Answered:
            if (!reached.answer.standing)
                return holder + ", which holds " + port + ", was asked for the stop: " +
                       reached.answer.sentence;
            console.messages << "tolvane: " << holder << " stopped all motion: "
                             << reached.answer.sentence << "\n";
            report.identify(port, session.onBuiltInSimulator());
            report.add("stopped", true);
            report.add("stopped by", holder,
                       {{"program", reached.holder.program}, {"pid", reached.holder.pid}});
            return "";
        case Reach::Silent:
            return busy + ": " + holder + ", which did not answer the stop request within " +
                   std::to_string(HolderAnswersWithin.count()) + " s; " +
                   howToStopThere(reached.holder);
        case Reach::Left:
            console.messages << "tolvane: " << holder
                             << " let go of the port without an answer; the stop goes from here\n";
            busy = session.link();
            if (busy.empty()) return runSubcommand(session, request, report, console);
            if (!session.portHeldElsewhere()) return busy;
            if (tried < TimesThePortIsTried) continue;
            break;
        case Reach::NoChannel:
            break;
        }
        const std::string named = namingHolders(busy, port, true);
        return reached.problem.empty() ? named : named + "; " + reached.problem;
    }
}

}  // namespace tolvane::cli
