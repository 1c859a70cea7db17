// tolvane-sim as a person runs it: the device path on one line, a mount behind it,
// an exit on SIGTERM or Ctrl-C with the shell's code for the signal, SIGUSR1
// pulling the port out, and a --link that never takes a path that is not its own.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Runs the tool as a child process with its standard output and standard error on pipes. A test
// reads firstLine() to learn the device path, which also tells it the tool is up, then sends
// signals, then calls exitStatus() and, if needed, errorText(). One object stands for one child.
class RunningSim {
public:
    // The strings are taken by value because argv needs writable char pointers, and they must stay
    // in place until execv has read them.
    explicit RunningSim(std::vector<std::string> arguments) {
        int out[2];
        int err[2];
        if (::pipe(out) != 0) return;
        if (::pipe(err) != 0) return;
        pid_ = ::fork();
        // In the child, the pipes take the place of the standard streams before the original
        // descriptors are closed. If execv fails, _exit(127) leaves without running the test
        // process's own cleanup, and 127 matches none of the statuses the tests expect.
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::dup2(err[1], STDERR_FILENO);
            for (int fd : {out[0], out[1], err[0], err[1]}) ::close(fd);
            std::vector<char*> argv;
            static char program[] = TOLVANE_SIM_PROGRAM;
            argv.push_back(program);
            for (std::string& argument : arguments) argv.push_back(argument.data());
            argv.push_back(nullptr);
            ::execv(program, argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(err[1]);
        // The parent has given up its copies of the write ends by now. If it kept them, a read
        // would not reach end of file after the child exits, and errorText() would wait forever.
        output_ = out[0];
        error_ = err[0];
    }
    ~RunningSim() {
        // A test that stops at a failed ASSERT still leaves no process behind. A child already
        // reaped is not signalled, since the system may have given its number to another process.
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (output_ >= 0) ::close(output_);
        if (error_ >= 0) ::close(error_);
    }

    // The first line the tool prints, within a generous deadline.
    std::string firstLine() {
        std::string line;
        char c = 0;
        while (true) {
            pollfd watched{output_, POLLIN, 0};
            // One byte at a time, so nothing after the newline is taken from the pipe. The ten
            // seconds apply to each byte. When the tool exits without printing, poll wakes for the
            // closed pipe, read returns 0 and the line stays empty.
            if (::poll(&watched, 1, 10000) <= 0 || ::read(output_, &c, 1) != 1 || c == '\n') break;
            line.push_back(c);
        }
        return line;
    }

    void signal(int number) { ::kill(pid_, number); }

    // Everything the tool wrote on standard error; call once it has exited.
    std::string errorText() {
        std::string text;
        char bytes[256];
        // Ends when read returns 0, that is, once the pipe is empty and its write end is closed.
        // Text written before the exit waits in the pipe until then.
        for (ssize_t n; (n = ::read(error_, bytes, sizeof bytes)) > 0;)
            text.append(bytes, static_cast<std::size_t>(n));
        return text;
    }

    // Waits for the child without a time limit and reaps it, so it is called once for each child.
    // A tool that handles SIGTERM and exits with 143 gives 143; one killed outright by the signal
    // gives -1, which is how the tests tell the two apart.
    int exitStatus() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int output_ = -1;
    int error_ = -1;
    bool reaped_ = false;
};

// Raw mode matters here: in the usual line mode the terminal would hold replies back until a
// newline, which the mount does not send, and would echo them. Returns a negative number when the
// path cannot be opened, for the caller to assert on.
int openRaw(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) return fd;
    termios mode{};
    ::tcgetattr(fd, &mode);
    ::cfmakeraw(&mode);
    ::cfsetspeed(&mode, B115200);
    ::tcsetattr(fd, TCSANOW, &mode);
    return fd;
}

// Reads up to count bytes; stops early on a hang-up or after a generous deadline.
std::string receive(int fd, std::size_t count, bool* hungUp = nullptr) {
    std::string got;
    while (got.size() < count) {
        pollfd watched{fd, POLLIN, 0};
        // The five seconds start anew for each chunk. A timeout leaves hungUp untouched, so a
        // caller can tell silence from a lost port.
        if (::poll(&watched, 1, 5000) <= 0) break;
        char bytes[64];
        const ssize_t n = ::read(fd, bytes, count - got.size());
        // Once the other end of a pseudo-terminal is closed, poll wakes even though just POLLIN
        // was asked for, and read gives end of file or an error. Both count as a hang-up.
        if (n <= 0) {
            if (hungUp) *hungUp = true;
            break;
        }
        got.append(bytes, static_cast<std::size_t>(n));
    }
    return got;
}

TEST(TolvaneSimTool, PrintsTheDeviceServesTheMountAndStopsOnSigterm) {
    RunningSim sim({"--model", "0061", "--latitude", "-33.5", "--longitude", "-70.25"});
    const std::string path = sim.firstLine();
    ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;
    const int fd = openRaw(path);
    ASSERT_GE(fd, 0);
    // Two commands in one write, 11 and 5 bytes. The model code has no closing '#', so the status
    // follows it directly. Longitude is -70.25 x 360000 = -25290000 and latitude (-33.5 + 90) x
    // 360000 = 20340000; the 21 characters compared end there, before the state digits.
    ASSERT_EQ(::write(fd, ":MountInfo#:GLS#", 16), 16);
    // Latitude -33.5 counts from the south pole; longitude east positive.
    EXPECT_EQ(receive(fd, 4 + 24).substr(0, 21), "0061-2529000020340000");
    ::close(fd);
    sim.signal(SIGTERM);
    EXPECT_EQ(sim.exitStatus(), 128 + SIGTERM);
}

TEST(TolvaneSimTool, SigusrOnePullsThePortOut) {
    RunningSim sim({});
    const std::string path = sim.firstLine();
    const int fd = openRaw(path);
    ASSERT_GE(fd, 0);
    // A normal exchange first shows that the port was being served, so the later hang-up comes
    // from the signal.
    ASSERT_EQ(::write(fd, ":GAL#", 5), 5);
    EXPECT_EQ(receive(fd, 4), "+00#");
    sim.signal(SIGUSR1);
    bool hungUp = false;
    // Asks for a byte that must not come. The empty string alone could also be a timeout, hence
    // the check of hungUp.
    EXPECT_EQ(receive(fd, 1, &hungUp), "");
    EXPECT_TRUE(hungUp);
    ::close(fd);
    sim.signal(SIGINT);
    // 128 + 2 for SIGINT. The tool outlives its pulled port and still ends in the normal way.
    EXPECT_EQ(sim.exitStatus(), 130);
}

TEST(TolvaneSimTool, RefusedArgumentsExitTwo) {
    // An unknown fault, an unknown option, a latitude beyond 90 degrees, and a log whose folder
    // does not exist. Each must be caught before the device path is printed.
    const std::vector<std::vector<std::string>> refused{
        {"--fault", "loud"},
        {"--bogus"},
        {"--latitude", "95"},
        {"--wire-log", "/nonexistent-folder/wire.log"}};
    for (const auto& arguments : refused) {
        RunningSim sim(arguments);
        EXPECT_EQ(sim.firstLine(), "") << arguments[0] << ": no device when refused";
        EXPECT_EQ(sim.exitStatus(), 2) << arguments[0];
    }
}

TEST(TolvaneSimTool, SaysItsVersion) {
    RunningSim sim({"--version"});
    // The two string literals are joined at compile time, so TOLVANE_VERSION must be defined as a
    // quoted string.
    EXPECT_EQ(sim.firstLine(), "tolvane-sim " TOLVANE_VERSION);
    EXPECT_EQ(sim.exitStatus(), 0);
}

std::string linkTarget(const std::string& path) {
    char target[256];
    // readlink adds no closing null, so the length it returns sets the end of the string. A path
    // that is missing or is not a symbolic link gives "".
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : "";
}

// Follows symbolic links, so it reads what a link leads to. A file that cannot be opened gives "",
// the same as an empty one.
std::string fileBytes(const std::string& path) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY);
    char bytes[256];
    for (ssize_t n; fd >= 0 && (n = ::read(fd, bytes, sizeof bytes)) > 0;)
        text.append(bytes, static_cast<std::size_t>(n));
    if (fd >= 0) ::close(fd);
    return text;
}

// Gives each test a new folder with a notes file of known content and a link path where nothing
// exists yet. The notes show whether the simulator wrote through, or removed, something that was
// not its own.
class SimLink : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the folder's real name over the X's, so this has to be a writable array.
        char name[] = "/tmp/tolvane-sim-link-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        folder = name;
        link = folder + "/mount";
        notes = folder + "/notes.txt";
        const int fd = ::open(notes.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_EQ(::write(fd, "M42 at 23:10\n", 13), 13);
        ::close(fd);
    }
    void TearDown() override {
        // A test may leave a file, a link or a directory at the link path, or nothing, so both
        // unlink and rmdir are tried and their failures ignored. The folder goes last because
        // rmdir needs it empty.
        for (const std::string& path : {link, notes}) ::unlink(path.c_str());
        ::rmdir(link.c_str());
        ::rmdir(folder.c_str());
    }

    std::string folder;
    std::string link;
    std::string notes;
};

TEST_F(SimLink, APathThatIsNotASimulatorsLinkIsRefusedAndLeftAlone) {
    struct Case {
        const char* what;
        std::function<void()> make;
        const char* sentence;
    };
    // The first two cases lead to the notes file, by a hard link and by a symbolic one, so a write
    // through the path would show up in the notes.
    const Case cases[] = {
        {"a file", [&] { ::link(notes.c_str(), link.c_str()); },
         "already exists and is not a simulator's link to a pseudo-terminal; it is left as it is"},
        {"a link to a file", [&] { ::symlink(notes.c_str(), link.c_str()); },
         "already exists and is not a simulator's link to a pseudo-terminal; it is left as it is"},
        {"a directory", [&] { ::mkdir(link.c_str(), 0700); },
         "is a directory; give the path of the link to make"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        RunningSim sim({"--link", link});
        // Waiting for the exit comes first, so that errorText() finds the complete message.
        EXPECT_EQ(sim.exitStatus(), 2);
        const std::string error = sim.errorText();
        EXPECT_EQ(error.rfind("tolvane-sim: --link: the link path " + link, 0), 0u) << error;
        EXPECT_NE(error.find(c.sentence), std::string::npos) << error;
        EXPECT_EQ(fileBytes(notes), "M42 at 23:10\n");
        struct stat status {};
        // lstat looks at the path itself and does not follow a link, so it tells whether the entry
        // is still there whatever it points to.
        EXPECT_EQ(::lstat(link.c_str(), &status), 0) << "the path was removed";
        // unlink does not remove a directory, so rmdir takes over for the last case. The path must
        // be free before the next case makes its own entry.
        if (::unlink(link.c_str()) != 0) ::rmdir(link.c_str());
    }
}

// The pulled port's link goes with it, as an unplugged device's node does: the
// freed pseudo-terminal may soon be another program's. SIGUSR2 brings both back.
TEST_F(SimLink, APulledPortTakesItsLinkAlongUntilItIsBack) {
    // The test counts on the port staying away until SIGUSR2; a return by itself could bring the
    // link back before the check that it is gone.
    RunningSim sim({"--link", link, "--vanish-ms", "-1"});
    ASSERT_EQ(sim.firstLine(), link);
    const int before = openRaw(link);
    ASSERT_GE(before, 0);
    sim.signal(SIGUSR1);
    bool hungUp = false;
    EXPECT_EQ(receive(before, 1, &hungUp), "");
    EXPECT_TRUE(hungUp);
    ::close(before);
    struct stat status {};
    // Checked straight after the hang-up with no waiting, so the tool has to remove the link
    // before it closes the terminal.
    EXPECT_NE(::lstat(link.c_str(), &status), 0) << "the link names a freed terminal";

    sim.signal(SIGUSR2);
    // The signal is handled in the other process at its own pace, so the test looks for the link
    // every 10 ms for up to 5 s. If it never returns, the open below fails the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (::lstat(link.c_str(), &status) != 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const int after = openRaw(link);
    ASSERT_GE(after, 0);
    ASSERT_EQ(::write(after, ":GAL#", 5), 5);
    EXPECT_EQ(receive(after, 4), "+00#");
    ::close(after);
    sim.signal(SIGTERM);
    EXPECT_EQ(sim.exitStatus(), 128 + SIGTERM);
}

TEST_F(SimLink, AStaleLinkIsReplacedAndOnlyTheLinkMadeIsRemovedAtExit) {
    // The target has the form of a pseudo-terminal's path, which is what marks the link as a
    // simulator's leftover and lets the tool replace it.
    ASSERT_EQ(::symlink("/dev/pts/99999", link.c_str()), 0);  // left by a simulator that died
    {
        RunningSim sim({"--link", link});
        ASSERT_EQ(sim.firstLine(), link);
        const std::string device = linkTarget(link);
        EXPECT_EQ(device.rfind("/dev/pts/", 0), 0u) << device;
        EXPECT_NE(device, "/dev/pts/99999");
        const int fd = openRaw(link);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, ":GAL#", 5), 5);
        EXPECT_EQ(receive(fd, 4), "+00#");
        ::close(fd);
        sim.signal(SIGTERM);
        EXPECT_EQ(sim.exitStatus(), 128 + SIGTERM);
        EXPECT_NE(::access(link.c_str(), F_OK), 0) << "its own link stays behind";
    }
    {
        RunningSim sim({"--link", link});
        ASSERT_EQ(sim.firstLine(), link);
        // The user puts a file of their own there meanwhile: it outlives the simulator.
        ASSERT_EQ(::rename(notes.c_str(), link.c_str()), 0);
        // The rename put an ordinary file in place of the link, so at exit the tool must check
        // what stands at the path before removing it.
        sim.signal(SIGTERM);
        EXPECT_EQ(sim.exitStatus(), 128 + SIGTERM);
        EXPECT_EQ(fileBytes(link), "M42 at 23:10\n");
    }
}

}  // namespace
