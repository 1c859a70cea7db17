// The simulator over a real pseudo-terminal: a host end opened raw, exact bytes
// back, the speed the mount hears, a port that vanishes and comes back.
#include "sim/pty_server.h"
#include "sim_rig.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <set>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace tolvane::sim::testing {
namespace {

using namespace std::chrono_literals;

// The host's end: raw 8N1 at the given speed.
class HostEnd {
public:
    HostEnd(const std::string& path, speed_t speed)
        : fd_(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {
        if (fd_ < 0) return;
        termios mode{};
        ::tcgetattr(fd_, &mode);
        ::cfmakeraw(&mode);
        ::cfsetispeed(&mode, speed);
        ::cfsetospeed(&mode, speed);
        ::tcsetattr(fd_, TCSANOW, &mode);
    }
    ~HostEnd() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool isOpen() const { return fd_ >= 0; }

    void setSpeed(speed_t speed) {
        termios mode{};
        ::tcgetattr(fd_, &mode);
        ::cfsetispeed(&mode, speed);
        ::cfsetospeed(&mode, speed);
        ::tcsetattr(fd_, TCSANOW, &mode);
    }

    bool send(const std::string& bytes) {
        return ::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }

    // Reads until `count` bytes came, the line hung up, or the (generous) deadline passed.
    std::string receive(std::size_t count, bool* hungUp = nullptr) {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (got.size() < count) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left <= 0ms) break;
            pollfd watched{fd_, POLLIN, 0};
            if (::poll(&watched, 1, static_cast<int>(left.count())) <= 0) break;
            char bytes[64];
            const ssize_t n = ::read(fd_, bytes, std::min(sizeof bytes, count - got.size()));
            if (n > 0) {
                got.append(bytes, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EAGAIN) {
                if (hungUp) *hungUp = true;
                break;
            }
        }
        return got;
    }

private:
    int fd_;
};

TEST(PtyServer, AnswersAPositionQueryWithItsExactBytes) {
    auto mount = std::make_shared<MountSimulator>(fixtureOptions());
    PtyServer server(mount);
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    HostEnd host(server.devicePath(), B115200);
    ASSERT_TRUE(host.isOpen());
    ASSERT_TRUE(host.send(":GEP#"));
    const std::string position = host.receive(21);
    ASSERT_EQ(position.size(), 21u);
    EXPECT_EQ(position.substr(0, 9), "+32400000");  // at the pole
    EXPECT_EQ(position.back(), '#');
    // Two commands in one write, answered in order.
    ASSERT_TRUE(host.send(":MountInfo#:GAL#"));
    EXPECT_EQ(host.receive(8), "0120+00#");
    server.stop();
    server.stop();
}

// Servers opening their terminals at the same moment each serve their own slave.
TEST(PtyServer, ServersStartedAtOnceEachHearTheirOwnLine) {
    constexpr std::size_t Servers = 12;
    constexpr int Rounds = 40;
    for (int round = 0; round < Rounds; ++round) {
        std::vector<std::shared_ptr<MountSimulator>> mounts;
        std::vector<std::unique_ptr<PtyServer>> servers;
        for (std::size_t i = 0; i < Servers; ++i) {
            mounts.push_back(std::make_shared<MountSimulator>(fixtureOptions()));
            servers.push_back(std::make_unique<PtyServer>(mounts.back()));
        }
        std::vector<std::string> errors(Servers);
        std::vector<std::thread> starting;
        for (std::size_t i = 0; i < Servers; ++i)
            starting.emplace_back([&, i] { servers[i]->start(errors[i]); });
        for (std::thread& thread : starting) thread.join();

        std::set<std::string> slaves;
        for (std::size_t i = 0; i < Servers; ++i) {
            ASSERT_TRUE(errors[i].empty()) << errors[i];
            slaves.insert(servers[i]->slavePath());
        }
        ASSERT_EQ(slaves.size(), Servers) << "two servers took the same slave in round " << round;
        for (std::size_t i = 0; i < Servers; ++i) {
            HostEnd host(servers[i]->devicePath(), B115200);
            ASSERT_TRUE(host.send(":GAL#"));
            EXPECT_TRUE(mounts[i]->awaitBytesReceived(5, 5s))
                << servers[i]->slavePath() << " in round " << round;
        }
    }
}

TEST(PtyServer, AtTheWrongSpeedTheMountIsSilent) {
    SimOptions options = fixtureOptions();
    options.answerOnlyAtBaud = 9600;
    auto mount = std::make_shared<MountSimulator>(options);
    PtyServer server(mount);
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    HostEnd host(server.devicePath(), B115200);
    ASSERT_TRUE(host.isOpen());
    ASSERT_TRUE(host.send(":MountInfo#"));
    // Once the mount has taken the command, a reply would already be on its way:
    // the reply to the next command, sent at the right speed, must come first.
    ASSERT_TRUE(mount->awaitBytesReceived(11, 5s));
    host.setSpeed(B9600);
    ASSERT_TRUE(host.send(":GAL#"));
    EXPECT_EQ(host.receive(4), "+00#");
}

TEST(PtyServer, AVanishedPortHangsUpAndComesBackUnderItsLink) {
    // The process's own name: other builds may run this test at the same time.
    const std::string link =
        ::testing::TempDir() + "tolvane-sim-link-" + std::to_string(::getpid());
    FaultRule rule;
    rule.kind = FaultKind::PortVanish;
    rule.command = ":GEP#";
    rule.count = 1;
    SimOptions options = fixtureOptions();
    options.faults = {rule};
    auto mount = std::make_shared<MountSimulator>(options);
    PtyServer server(mount, link);
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    EXPECT_EQ(server.devicePath(), link);
    {
        HostEnd host(link, B115200);
        ASSERT_TRUE(host.isOpen());
        ASSERT_TRUE(host.send(":GEP#"));
        bool hungUp = false;
        EXPECT_EQ(host.receive(21, &hungUp), "");
        EXPECT_TRUE(hungUp);
    }
    server.restorePort();
    ASSERT_TRUE(server.awaitServing(5s));
    HostEnd again(link, B115200);
    ASSERT_TRUE(again.isOpen());
    ASSERT_TRUE(again.send(":GEP#"));
    EXPECT_EQ(again.receive(21).size(), 21u);
    server.stop();
    EXPECT_NE(::access(link.c_str(), F_OK), 0);  // the link goes with the server
}

TEST(PtyServer, PacedRepliesTakeTheLineTimeAtNineThousandSixHundredBaud) {
    SimOptions options = fixtureOptions();
    options.paceOutput = true;
    auto mount = std::make_shared<MountSimulator>(options);
    PtyServer server(mount);
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    HostEnd host(server.devicePath(), B9600);
    // Timed from before the command: the pacing may begin before send returns.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(host.send(":GLS#"));
    EXPECT_EQ(host.receive(24).size(), 24u);
    // 24 bytes of 10 bits at 9600 baud cannot arrive in less than 25 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 24ms);
}

}  // namespace
}  // namespace tolvane::sim::testing
