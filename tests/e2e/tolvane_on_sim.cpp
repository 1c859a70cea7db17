/*
 * Gives each test a private folder, a simulated mount and ways to run tolvane against it. The
 * simulator prints its device, which becomes the --port of later runs, and writes a wire log from
 * which hostBytes() tells what the program sent. So startSim() comes before startTolvane(), unless
 * a test sets device_ itself.
 */
#include "tests/e2e/tolvane_on_sim.h"

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "sim/wire_log.h"

namespace tolvane::e2e {

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string fileText(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Moves on by one character after a match, so overlapping matches count: "aa" is found twice in
// "aaa".
std::size_t count(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++found;
    return found;
}

std::string lastLine(std::string text) {
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text.substr(text.rfind('\n') + 1);  // npos + 1 is 0: the whole text
}

void TolvaneOnSim::SetUp() {
    char folder[] = "/tmp/tolvane-e2e-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    folder_ = folder;
    wireLog_ = folder_ + "/wire.log";
    settings_ = folder_ + "/settings.ini";
}

void TolvaneOnSim::TearDown() {
    // The simulator goes first, as its log is in the folder. With an error_code, remove_all
    // reports failure without throwing.
    sim_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void TolvaneOnSim::startSim(std::vector<std::string> options) {
    std::vector<std::string> argv{TOLVANE_SIM_PROGRAM, "--wire-log", wireLog_};
    argv.insert(argv.end(), options.begin(), options.end());
    // The new simulator starts before the assignment destroys an old one, so a test that wants a
    // second one resets sim_ first.
    sim_ = std::make_unique<ChildProcess>(argv);
    ASSERT_TRUE(sim_->started());
    device_ = sim_->firstLine(SimStartsWithin);
    ASSERT_FALSE(device_.empty()) << "tolvane-sim printed no device";
}

std::unique_ptr<ChildProcess> TolvaneOnSim::startTolvane(std::vector<std::string> arguments,
                                                         const std::string& input) {
    std::vector<std::string> argv{TOLVANE_PROGRAM, "--settings", settings_, "--port", device_};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return std::make_unique<ChildProcess>(argv, input, DisplayVariables);
}

std::string TolvaneOnSim::hostBytes() const {
    // Joins the host's pieces in log order, so a command split over several log lines can still be
    // found whole.
    std::string sent;
    for (const sim::WireLogLine& line : sim::readWireLog(wireLog_))
        if (line.fromHost) sent += line.bytes;
    return sent;
}

bool TolvaneOnSim::awaitSent(const std::string& text, std::chrono::milliseconds within) const {
    return awaitWireLog([&] { return hostBytes().find(text) != std::string::npos; }, within);
}

bool TolvaneOnSim::awaitWireLog(const std::function<bool()>& holds,
                                std::chrono::milliseconds within) const {
    // The watch is set before the first holds(). A write that lands between that check and poll is
    // then queued as an event and wakes it; in the other order it could go unnoticed until the
    // deadline.
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0) return false;
    ::inotify_add_watch(watch, wireLog_.c_str(), IN_MODIFY);
    const auto deadline = std::chrono::steady_clock::now() + within;
    bool sent = holds();
    while (!sent) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd changed{watch, POLLIN, 0};
        // The cast drops fractions, so 1.7 ms left becomes 1, and adding 1 keeps poll from waking
        // before the deadline. The read then clears the queued events, which would otherwise make
        // the next poll return at once.
        if (::poll(&changed, 1, static_cast<int>(left.count()) + 1) > 0) {
            char events[4096];
            (void)!::read(watch, events, sizeof events);
        }
        sent = holds();
    }
    ::close(watch);
    return sent;
}

}  // namespace tolvane::e2e
