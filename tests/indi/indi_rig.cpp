/*
 * Runs a simulated mount and an indiserver with the telescope driver in a temporary folder, and
 * lets tests act on them as INDI clients do. Properties are set, read and awaited through
 * short-lived command-line clients, while a raw socket gathers the state reports and messages that
 * such clients would miss. What reached the mount is read back from the simulator's wire log in
 * the same folder. Tests take a mark first, act, then look only at what came after it: marks for
 * commands index the log, marks for reports index the list the socket fills. The constructor
 * starts the processes; connect() must succeed before the driver talks to the mount.
 */
#include "tests/indi/indi_rig.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <csignal>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <random>
#include <cstring>
#include <thread>

#include "sim/wire_log.h"

namespace tolvane::indi_e2e {
namespace {

constexpr char Device[] = "Tolvane";
// The least time a client process gets; runClient gives more when the wait asked for is longer.
constexpr auto ClientDeadline = 5s;

// A free port below the kernel's ephemeral range, where the clients' own
// outgoing ports never land; picked at random, so rigs made at once differ.
int freeServerPort() {
    std::random_device seed;
    std::uniform_int_distribution<int> ports(20000, 32000);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int port = ports(seed);
        // The socket only tests the port and is closed before indiserver binds it, so another
        // program can still slip in between; the constructor's retries cover that.
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        if (free) return port;
    }
    // 0 says that none of the 100 ports tried could be bound.
    return 0;
}

// indiserver opens its local socket (abstract, at name) only once it holds its
// TCP port; when the port is taken it exits instead.
bool localSocketAnswers(const std::string& name) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An abstract name starts after a leading NUL, which the zeroed address already holds, so one
    // byte of sun_path is not available to the name.
    const std::size_t length = std::min(name.size(), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, name.data(), length);
    // Abstract names are compared by length, and trailing zeros would count as part of the name.
    // So the size ends with the last character: a 36-character name gives 2 + 1 + 36 = 39 on
    // Linux, not sizeof address.
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
    const bool answered = ::connect(fd, reinterpret_cast<sockaddr*>(&address), size) == 0;
    ::close(fd);
    return answered;
}

std::string newFolder() {
    // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
    // pointer to a literal. A failure gives "", which the destructor takes as nothing to remove.
    char pattern[] = "/tmp/tolvane-indi-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    return made != nullptr ? made : "";
}

}  // namespace

// Tells the status, position and time queries apart from commands a test provokes. commandsSince
// leaves them out, so exact lists can be compared whenever a poll falls; wire() and awaitCommand
// still see them.
bool isPoll(const std::string& command) {
    return command == ":GEP#" || command == ":GLS#" || command == ":GUT#";
}

// folder_ must be made first, since the device link, the wire log, the local socket and the
// server's HOME all lie under it or take their name from it. If five tries bring up no server,
// nothing is thrown here; connect() then reports that the driver was never offered.
IndiRig::IndiRig(std::vector<std::string> simArguments) : folder_(newFolder()) {
    devicePath_ = folder_ + "/mount";
    std::vector<std::string> sim = {TOLVANE_SIM_PROGRAM, "--wire-log", folder_ + "/wire.log",
                                    "--link", devicePath_};
    sim.insert(sim.end(), simArguments.begin(), simArguments.end());
    simulator_ = std::make_unique<e2e::ChildProcess>(sim);
    // Waits for the simulator's first line of output before the server is started.
    simulator_->firstLine(5s);

    const char* path = std::getenv("PATH");
    const std::string localSocket = folder_ + "/indi.socket";
    // Another program may take the port first: then another port.
    for (int attempt = 0; attempt < 5; ++attempt) {
        portText_ = std::to_string(freeServerPort());
        // HOME of its own: INDI keeps the driver's configuration under ~/.indi.
        server_ = std::make_unique<e2e::ChildProcess>(std::vector<std::string>{
            "/usr/bin/env", "HOME=" + folder_,
            std::string("PATH=") + TOLVANE_INDI_DRIVER_DIR + ":" +
                (path != nullptr ? path : "/usr/bin"),
            TOLVANE_INDISERVER, "-p", portText_, "-u", localSocket, "indi_tolvane_telescope"});
        // Each try ends in one of three ways: the local socket answers, the server says it is
        // leaving, or 5 s pass. The 50 ms wait for its farewell also paces the loop.
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        // It says "good bye" as it exits.
        while (!localSocketAnswers(localSocket) && !server_->awaitError("good bye", 50ms) &&
               std::chrono::steady_clock::now() < deadline) {
        }
        if (localSocketAnswers(localSocket)) return;
    }
}

// The server goes before the simulator its driver talks to, and the folder goes last because both
// use it. Setting TOLVANE_KEEP_INDI_FOLDERS to any value, even an empty one, keeps the folder for
// a look at the logs.
IndiRig::~IndiRig() {
    if (listener_ >= 0) ::close(listener_);
    server_.reset();
    simulator_.reset();
    if (!folder_.empty() && std::getenv("TOLVANE_KEEP_INDI_FOLDERS") == nullptr)
        std::system(("rm -rf '" + folder_ + "'").c_str());
}

// Runs one client to its end and returns its exit code, or -1 when it did not exit by itself in
// time. The deadline is 2 s beyond the wait asked for, so the client's own timeout normally comes
// first: 30 s gives 32 s, while 1 s gives the 5 s minimum.
int IndiRig::runClient(std::vector<std::string> argv, std::string* output,
                       std::chrono::milliseconds within) {
    e2e::ChildProcess client(std::move(argv));
    const std::chrono::milliseconds deadline = std::max<std::chrono::milliseconds>(
        within + 2s, ClientDeadline);
    const e2e::ChildProcess::Ending ending = client.finish(deadline);
    if (output != nullptr) *output = ending.output;
    return ending.exited ? ending.exitCode : -1;
}

bool IndiRig::connect(std::string& problem) {
    // The server answers once its driver has defined its properties.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // An empty answer means the property is not there yet, so this repeats until the driver has
    // defined it. The deadline is looked at between clients, so the loop can run past 5 s by the
    // length of one get().
    while (get("DEVICE_PORT.PORT").empty()) {
        if (std::chrono::steady_clock::now() > deadline) {
            problem = "indiserver never offered the driver: " + serverErrors();
            return false;
        }
        std::this_thread::sleep_for(50ms);
    }
    // The port must be set before CONNECT, since the driver opens the port it has been given.
    if (set("DEVICE_PORT.PORT=" + devicePath_) != 0 || set("CONNECTION.CONNECT=On") != 0) {
        problem = "indi_setprop failed";
        return false;
    }
    // Connected, then the Mount tab is read: its verdict comes last.
    if (!awaitState("CONNECTION", 1, 8s) ||
        !await("\"" + std::string(Device) + ".TOLVANE_SLEW_READINESS._STATE\"!=0", 5s)) {
        problem = "the driver did not connect: " + serverErrors();
        return false;
    }
    return true;
}

int IndiRig::set(const std::string& assignment) { return setTogether({assignment}); }

// Passes all assignments to one indi_setprop process, each prefixed with the device name. The
// result is 0 when the client reports success; it does not say that the driver accepted the
// values, which is what awaitState and awaitReport are for.
int IndiRig::setTogether(const std::vector<std::string>& assignments) {
    std::vector<std::string> argv = {TOLVANE_INDI_SETPROP, "-p", portText_, "-t", "2"};
    for (const std::string& assignment : assignments)
        argv.push_back(std::string(Device) + "." + assignment);
    return runClient(argv);
}

// Returns "" when the client fails and also when the value itself is empty, so callers cannot tell
// the two apart.
std::string IndiRig::get(const std::string& propertyElement) {
    std::string output;
    const std::string name = std::string(Device) + "." + propertyElement;
    if (runClient({TOLVANE_INDI_GETPROP, "-p", portText_, "-t", "2", name}, &output) != 0)
        return "";
    // Splits at the first equals sign, so a value may contain others.
    const std::size_t equals = output.find('=');
    if (equals == std::string::npos) return "";
    std::string value = output.substr(equals + 1);
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    return value;
}

bool IndiRig::await(const std::string& expression, std::chrono::milliseconds within) {
    // The client takes whole seconds, so the wait is rounded up and is at least 1: 1500 ms gives
    // (1500 + 999) / 1000 = 2, and 0 ms gives 1.
    const std::string seconds = std::to_string(std::max<long>(1, (within.count() + 999) / 1000));
    return runClient({TOLVANE_INDI_EVAL, "-p", portText_, "-t", seconds, "-w", expression},
                     nullptr, within) == 0;
}

// Looks at the state as it is, so a state left from before the last set() satisfies it at once.
// When only a new report will do, take a reportMark() and use awaitReport.
bool IndiRig::awaitState(const std::string& property, int state, std::chrono::milliseconds within) {
    return await(
        "\"" + std::string(Device) + "." + property + "._STATE\"==" + std::to_string(state),
        within);
}

bool IndiRig::sendXml(const std::string& xml) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(std::stoi(portText_)));
    bool sent = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                ::write(fd, xml.data(), xml.size()) == static_cast<ssize_t>(xml.size());
    // Let the server take it before the connection goes.
    std::this_thread::sleep_for(100ms);
    ::close(fd);
    // True means the whole text was handed to the connection, not that the driver acted on it.
    return sent;
}

std::vector<WireCommand> IndiRig::wire() const { return readWireCommands(folder_ + "/wire.log"); }

// Turns the log into single commands, keeping only host lines that begin with a colon. A line
// holding ":RR09308#:RT4#" becomes two entries with the same time, and a last piece without its #
// is kept as it stands.
std::vector<WireCommand> readWireCommands(const std::string& path) {
    std::vector<WireCommand> commands;
    for (const sim::WireLogLine& line : sim::readWireLog(path)) {
        if (!line.fromHost || line.bytes.rfind(':', 0) != 0) continue;
        // A write-only move and the next command can reach the mount in one read.
        std::size_t start = 0;
        while (start < line.bytes.size()) {
            const std::size_t end = line.bytes.find('#', start);
            const std::size_t next = end == std::string::npos ? line.bytes.size() : end + 1;
            commands.push_back({line.seconds, line.bytes.substr(start, next - start)});
            start = next;
        }
    }
    return commands;
}

std::vector<std::string> IndiRig::commandsSince(std::size_t mark) const {
    const std::vector<WireCommand> all = wire();
    std::vector<std::string> commands;
    // The mark counts polls too, so it has to index the full list; filtering before indexing would
    // shift it.
    for (std::size_t i = mark; i < all.size(); ++i)
        if (!isPoll(all[i].text)) commands.push_back(all[i].text);
    return commands;
}

bool IndiRig::awaitCommand(std::size_t mark, const std::string& text,
                           std::chrono::milliseconds within) const {
    const auto deadline = std::chrono::steady_clock::now() + within;
    // Reads the whole log again every 20 ms, and looks before it checks the time, so even a zero
    // wait gets one look.
    while (true) {
        const std::vector<WireCommand> all = wire();
        for (std::size_t i = mark; i < all.size(); ++i)
            if (all[i].text == text) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
}

// Searches the log from its start, with no mark: a note written earlier in the test counts as
// well.
bool IndiRig::awaitSimulatorNote(const std::string& text, std::chrono::milliseconds within) const {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (true) {
        std::ifstream log(folder_ + "/wire.log");
        for (std::string line; std::getline(log, line);)
            if (line.find("-- " + text) != std::string::npos) return true;
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
}

namespace {

std::string unescapedXml(std::string text) {
    // &amp; must come last. Replaced first, it would turn "&amp;lt;" into "&lt;" and then into
    // "<", one decoding too many.
    const std::pair<const char*, const char*> entities[] = {
        {"&apos;", "'"}, {"&quot;", "\""}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
    for (const auto& [entity, character] : entities)
        for (std::size_t at = text.find(entity); at != std::string::npos;
             at = text.find(entity, at + 1))
            text.replace(at, std::strlen(entity), character);
    return text;
}

}  // namespace

// Opens the lasting connection that reports and messages arrive on; getProperties subscribes it to
// the device. Call it before the action whose message is awaited. On failure listener_ is -1, and
// waits that need new input then fail at once.
void IndiRig::listenToMessages() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(std::stoi(portText_)));
    const std::string hello = "<getProperties version='1.7' device='" + std::string(Device) + "'/>";
    if (::connect(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::write(listener_, hello.data(), hello.size()) != static_cast<ssize_t>(hello.size())) {
        ::close(listener_);
        listener_ = -1;
    }
}

namespace {

// The value of attribute name in a tag's text; "" when it has none.
std::string attributeOf(const std::string& tag, const char* name) {
    // The leading space keeps "name" from matching the end of a longer attribute name. Only values
    // in double quotes are found.
    const std::string key = std::string(" ") + name + "=\"";
    const std::size_t at = tag.find(key);
    if (at == std::string::npos) return "";
    const std::size_t start = at + key.size();
    const std::size_t end = tag.find('"', start);
    return end == std::string::npos ? "" : tag.substr(start, end - start);
}

// Indexed by the state numbers the tests pass, so the order is fixed: 0 is Idle, 1 Ok, 2 Busy, 3
// Alert.
constexpr const char* StateNames[] = {"Idle", "Ok", "Busy", "Alert"};

}  // namespace

// Takes in one read at most and sorts it into reports_ and messages_. True means the caller may
// try again, not that anything came: a poll that times out returns true, and the next call finds
// no time left and returns false. False also covers a closed or missing connection.
bool IndiRig::readListener(std::chrono::steady_clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (listener_ < 0 || left.count() <= 0) return false;
    pollfd watched{listener_, POLLIN, 0};
    if (::poll(&watched, 1, static_cast<int>(left.count())) <= 0) return true;
    char bytes[4096];
    const ssize_t count = ::read(listener_, bytes, sizeof bytes);
    if (count <= 0) return false;
    received_.append(bytes, static_cast<std::size_t>(count));
    // Each whole opening tag: a property's new state, a message, or both.
    for (std::size_t open = received_.find('<'); open != std::string::npos;
         open = received_.find('<')) {
        const std::size_t close = received_.find('>', open);
        // A tag cut off by the end of the read stays in received_ until the rest arrives.
        if (close == std::string::npos) break;
        const std::string tag = received_.substr(open, close + 1 - open);
        received_.erase(0, close + 1);
        // Only set tags count as reports. The def tags that answer getProperties describe
        // properties and add nothing here, though a message in them is still kept.
        if (tag.rfind("<set", 0) == 0)
            reports_.push_back({attributeOf(tag, "name"), attributeOf(tag, "state")});
        const std::string message = attributeOf(tag, "message");
        if (!message.empty()) messages_ += unescapedXml(message) + "\n";
    }
    return true;
}

// Text gathered earlier counts too, since messages_ is only ever added to; the socket is read only
// while the text is not yet there.
bool IndiRig::awaitMessage(const std::string& text, std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (messages_.find(text) == std::string::npos)
        if (!readListener(deadline)) return false;
    return true;
}

// Empties the socket without waiting, then returns the count of reports so far. Take the mark just
// before the set() under test, so that an older Ok is not mistaken for its answer.
std::size_t IndiRig::reportMark() {
    if (listener_ < 0) listenToMessages();
    // What the server has sent by now is before the mark.
    while (listener_ >= 0) {
        pollfd watched{listener_, POLLIN, 0};
        if (::poll(&watched, 1, 0) <= 0) break;
        if (!readListener(std::chrono::steady_clock::now() + 1s)) break;
    }
    return reports_.size();
}

bool IndiRig::awaitReport(std::size_t mark, const std::string& property, int state,
                          std::chrono::milliseconds within) {
    return awaitReportOf(mark, property, {state}, within) == state;
}

// Returns the state of the first report after the mark that names the property and has one of the
// states, in order of arrival and not of the list. With {Ok, Alert}, Busy reports are passed over
// and whichever end comes first is returned; -1 means none came in time.
int IndiRig::awaitReportOf(std::size_t mark, const std::string& property,
                           const std::vector<int>& states, std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    for (std::size_t next = mark;; ++next) {
        while (next >= reports_.size())
            if (!readListener(deadline)) return -1;
        if (reports_[next].property != property) continue;
        for (const int state : states)
            if (reports_[next].state == StateNames[state]) return state;
    }
}

void IndiRig::signalSimulator(int signal) { simulator_->signal(signal); }

void IndiRig::signalServer(int signal) { server_->signal(signal); }

bool IndiRig::signalDriver(int signal) {
    const pid_t driver = driverPid();
    // The check for a positive pid matters: kill with pid 0 would signal the test's own process
    // group.
    return driver > 0 && ::kill(driver, signal) == 0;
}

// Reads the server's first child from /proc, which is Linux only. Returns 0 when there is none, as
// between a driver's death and its restart.
pid_t IndiRig::driverPid() const {
    const std::string pid = std::to_string(server_->pid());
    std::ifstream children("/proc/" + pid + "/task/" + pid + "/children");
    long driver = 0;
    if (!(children >> driver) || driver <= 0) return 0;
    return static_cast<pid_t>(driver);
}

// Waits up to 100 ms for late output, then returns the folder's path and the last 3000 bytes the
// server wrote, for use in a failure text.
std::string IndiRig::serverErrors() {
    // What the server and its driver wrote so far, its last lines.
    server_->awaitError("\n\n\n", 100ms);
    const std::string& said = server_->errorOutput();
    constexpr std::size_t Tail = 3000;
    return "see " + folder_ + "; the server said:\n" +
           (said.size() > Tail ? said.substr(said.size() - Tail) : said);
}

}  // namespace tolvane::indi_e2e
