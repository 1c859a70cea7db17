// tolvane-sim as a person runs it: the device path on one line, a mount behind it,
// an exit on SIGTERM or Ctrl-C with the shell's code for the signal, and SIGUSR1
// pulling the port out.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace {

class RunningSim {
public:
    explicit RunningSim(std::vector<std::string> arguments) {
        int out[2];
        if (::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            std::vector<char*> argv;
            static char program[] = TOLVANE_SIM_PROGRAM;
            argv.push_back(program);
            for (std::string& argument : arguments) argv.push_back(argument.data());
            argv.push_back(nullptr);
            ::execv(program, argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        output_ = out[0];
    }
    ~RunningSim() {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (output_ >= 0) ::close(output_);
    }

    // The first line the tool prints, within a generous deadline.
    std::string firstLine() {
        std::string line;
        char c = 0;
        while (true) {
            pollfd watched{output_, POLLIN, 0};
            if (::poll(&watched, 1, 10000) <= 0 || ::read(output_, &c, 1) != 1 || c == '\n') break;
            line.push_back(c);
        }
        return line;
    }

    void signal(int number) { ::kill(pid_, number); }

    int exitStatus() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int output_ = -1;
    bool reaped_ = false;
};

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
        if (::poll(&watched, 1, 5000) <= 0) break;
        char bytes[64];
        const ssize_t n = ::read(fd, bytes, count - got.size());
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
    ASSERT_EQ(::write(fd, ":GAL#", 5), 5);
    EXPECT_EQ(receive(fd, 4), "+00#");
    sim.signal(SIGUSR1);
    bool hungUp = false;
    EXPECT_EQ(receive(fd, 1, &hungUp), "");
    EXPECT_TRUE(hungUp);
    ::close(fd);
    sim.signal(SIGINT);
    EXPECT_EQ(sim.exitStatus(), 130);
}

TEST(TolvaneSimTool, RefusedArgumentsExitTwo) {
    const std::vector<std::vector<std::string>> refused{
        {"--fault", "loud"}, {"--bogus"}, {"--latitude", "95"},
        {"--wire-log", "/nonexistent-folder/wire.log"}};
    for (const auto& arguments : refused) {
        RunningSim sim(arguments);
        EXPECT_EQ(sim.firstLine(), "") << arguments[0] << ": no device when refused";
        EXPECT_EQ(sim.exitStatus(), 2) << arguments[0];
    }
}

TEST(TolvaneSimTool, SaysItsVersion) {
    RunningSim sim({"--version"});
    EXPECT_EQ(sim.firstLine(), "tolvane-sim " TOLVANE_VERSION);
    EXPECT_EQ(sim.exitStatus(), 0);
}

}  // namespace
