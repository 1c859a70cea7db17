// The pseudo-terminal server under a host that keeps writing, and stopped while it does.
#include "sim/pty_server.h"
#include "tests/sim/sim_rig.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace tolvane::sim::testing {
namespace {

TEST(PtySoak, ManyExchangesThenAStopWhileTheHostStillWrites) {
    auto mount = std::make_shared<MountSimulator>(fixtureOptions());
    PtyServer server(mount);
    std::string error;
    ASSERT_TRUE(server.start(error)) << error;
    const int fd = ::open(server.devicePath().c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    // Raw mode turns off line buffering and echo; otherwise read would wait for a newline that a
    // reply ending in '#' does not bring.
    termios mode{};
    ::tcgetattr(fd, &mode);
    ::cfmakeraw(&mode);
    ::cfsetspeed(&mode, B115200);
    ::tcsetattr(fd, TCSANOW, &mode);

    int whole = 0;
    for (int i = 0; i < 200; ++i) {
        ASSERT_EQ(::write(fd, ":GLS#", 5), 5);
        std::string reply;
        // A read may return part of a reply, so the loop asks for what is still missing. Five
        // seconds of silence ends it, and the short reply is then not counted as whole.
        while (reply.size() < 24) {
            pollfd watched{fd, POLLIN, 0};
            if (::poll(&watched, 1, 5000) <= 0) break;
            char bytes[32];
            const ssize_t n = ::read(fd, bytes, 24 - reply.size());
            if (n <= 0) break;
            reply.append(bytes, static_cast<std::size_t>(n));
        }
        if (reply.size() == 24 && reply.back() == '#') ++whole;
    }
    EXPECT_EQ(whole, 200);

    std::atomic<bool> writing{true};
    // This thread reads nothing, so it flushes the replies away before they can fill the
    // terminal's buffer.
    std::thread host([&] {
        while (writing) {
            if (::write(fd, ":GEP#", 5) < 0) break;
            tcflush(fd, TCIFLUSH);
        }
    });
    // The stop comes before writing is cleared, so it meets a busy host; the descriptor is closed
    // after the join, when nobody uses it.
    server.stop();
    writing = false;
    host.join();
    ::close(fd);
}

}  // namespace
}  // namespace tolvane::sim::testing
