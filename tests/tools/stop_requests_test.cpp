// The socket beside an open port that takes another tolvane's stop request: where it
// lives, who may reach it, and that it takes the stop and nothing else.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "tools/tolvane/stop_channel.h"
#include "tools/tolvane/stop_requests.h"

namespace tolvane::cli {
namespace {

// Checks the socket through which another process can ask the holder of an open port to stop the
// mount. StopListeningPort wraps a SerialIoInterface, here one without hardware, makes the socket
// in open() and removes it in close(). Tests of the socket get a fresh runtime folder, and
// channel() works out the expected path independently of stopChannelPath. A request runs through
// ask(), which connects and writes, then takeStopRequest(), which picks it up, and answerOf(),
// which reads the reply to its end.
class StandInPort final : public SerialIoInterface {
public:
    int open(const char*, int&, int&, const char*) override { return 0; }
    int close() override { return 0; }
    int postWrite() override { return 0; }
    int preWrite() override { return 0; }
    int read(char*, int, int& received, int&) override {
        received = 0;
        return 0;
    }
    int write(const char*, int& count, int& written) override {
        written = count;
        return 0;
    }
};

// Any character device names a port: /dev/null is one everywhere.
constexpr char Device[] = "/dev/null";

class StopRequests : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the final name over the X characters, so this has to be a modifiable
        // array and not a pointer to a literal.
        char folder[] = "/tmp/tolvane-stop-XXXXXX";
        ASSERT_NE(::mkdtemp(folder), nullptr);
        runtime_ = folder;
        ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("XDG_RUNTIME_DIR");
        std::error_code ignored;
        std::filesystem::remove_all(runtime_, ignored);
    }

    // The name carries the device's major and minor numbers, not its path, so two paths to one
    // device lead to the same socket. On Linux /dev/null has 1 and 3, giving port-1-3.
    std::string channel() const {
        struct stat device {};
        ::stat(Device, &device);
        return runtime_ + "/tolvane/port-" + std::to_string(major(device.st_rdev)) + "-" +
               std::to_string(minor(device.st_rdev));
    }

    // Writes request to the holder's socket; the answer is read with answerOf. A
    // holder that refuses at once may close before the request is written.
    int ask(const std::string& request, bool refusedAtOnce = false) const {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, channel().c_str());
        const int connection = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The connection succeeds before the holder accepts it, because a listening socket queues
        // it; that lets asker and holder share one thread.
        EXPECT_EQ(::connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE would
        // end the test program.
        const ssize_t written = ::send(connection, request.data(), request.size(), MSG_NOSIGNAL);
        if (!refusedAtOnce) {
            EXPECT_EQ(written, static_cast<ssize_t>(request.size()));
        }
        // The connection stays open for writing, so the holder sees no end of input after an
        // unfinished request such as sto. The caller owns the descriptor and passes it to
        // answerOf, which closes it.
        return connection;
    }
    static std::string answerOf(int connection) {
        std::string answer;
        char chunk[256];
        // Reads until the other side closes, and would wait for ever if it did not.
        for (ssize_t got; (got = ::read(connection, chunk, sizeof chunk)) > 0;)
            answer.append(chunk, static_cast<std::size_t>(got));
        ::close(connection);
        return answer;
    }

    std::string runtime_;
};

TEST_F(StopRequests, LiveInAFolderOnlyThisUserMayEnterNamedAfterTheDevice) {
    std::string problem;
    // Not made when only asked about; made, for this user alone, when a port opens.
    EXPECT_EQ(stopChannelPath(Device, false, problem), channel());
    EXPECT_EQ(problem, "");
    EXPECT_FALSE(std::filesystem::exists(runtime_ + "/tolvane"));
    EXPECT_EQ(stopChannelPath(Device, true, problem), channel());
    struct stat folder {};
    ASSERT_EQ(::lstat((runtime_ + "/tolvane").c_str(), &folder), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);

    EXPECT_EQ(stopChannelPath(runtime_, true, problem), "");
    EXPECT_EQ(problem, runtime_ + " is no device");

    const std::string folderPath = runtime_ + "/tolvane";
    // Each reason must be given both when the folder is only asked about and when it may be made:
    // an existing folder is not repaired.
    const auto refusedBecause = [&](const std::string& why) {
        for (const bool make : {false, true}) {
            EXPECT_EQ(stopChannelPath(Device, make, problem), "") << why;
            EXPECT_EQ(problem, "the folder of stop requests " + folderPath + " " + why);
        }
    };
    ASSERT_EQ(::chmod(folderPath.c_str(), 0750), 0);
    refusedBecause("is open to other users");
    ASSERT_EQ(::rmdir(folderPath.c_str()), 0);
    ASSERT_EQ(::mkdir((runtime_ + "/elsewhere").c_str(), 0700), 0);
    // The link leads to a folder with the right owner and mode, and is refused all the same.
    ASSERT_EQ(::symlink((runtime_ + "/elsewhere").c_str(), folderPath.c_str()), 0);
    refusedBecause("is no folder");
    if (::geteuid() == 0) {
        ASSERT_EQ(::unlink(folderPath.c_str()), 0);
        ASSERT_EQ(::mkdir(folderPath.c_str(), 0700), 0);
        ASSERT_EQ(::chown(folderPath.c_str(), 65534, 65534), 0);
        refusedBecause("belongs to another user");
    }
}

TEST_F(StopRequests, AnOpenPortTakesTheStopAloneAndAnswersEachAsker) {
    // A socket a holder gone left behind is replaced.
    std::string problem;
    ASSERT_NE(stopChannelPath(Device, true, problem), "");
    // Closing a bound socket leaves its file behind, and a later bind to that path fails while the
    // file exists; open has to clear it away first.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, channel().c_str());
    ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(stale);

    StopListeningPort port(std::make_unique<StandInPort>());
    EXPECT_EQ(stopRequestSocket(), -1);
    int baud = 115200;
    int parity = 0;
    ASSERT_EQ(port.open(Device, baud, parity, ""), 0);
    ASSERT_GE(stopRequestSocket(), 0);
    struct stat socket {};
    ASSERT_EQ(::lstat(channel().c_str(), &socket), 0);
    EXPECT_TRUE(S_ISSOCK(socket.st_mode));
    EXPECT_EQ(socket.st_mode & 0777, 0600u);

    // Nothing waits: nothing is taken.
    EXPECT_FALSE(takeStopRequest());

    struct Case {
        std::string request;
        bool taken;
        std::string answer;
    };
    const Case cases[] = {
        {"stop\n", true, "stopped the mount acknowledged the stop\n"},
        {"halt\n", false, "failed refused: the only request taken is the stop\n"},
        {"stop and goto 0 0\n", false, "failed refused: the only request taken is the stop\n"},
        {"sto", false, "failed refused: the only request taken is the stop\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        const int asker = ask(c.request);
        std::optional<StopRequest> request = takeStopRequest();
        ASSERT_EQ(request.has_value(), c.taken);
        if (request) {
            EXPECT_EQ(request->askerText(), "tolvane_tools_tests (PID " +
                                                std::to_string(::getpid()) + ")");
            request->answer({true, "the mount acknowledged\nthe stop"});
        }
        // A taken request is still alive here, so answer() itself must end the connection;
        // otherwise this read would not return.
        EXPECT_EQ(answerOf(asker), c.answer);
    }

    ASSERT_EQ(port.close(), 0);
    EXPECT_EQ(stopRequestSocket(), -1);
    EXPECT_FALSE(std::filesystem::exists(channel()));
}

// The folder keeps other users out; should one get through, the holder refuses it too.
TEST_F(StopRequests, AnotherUsersRequestIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to ask as another user";
    StopListeningPort port(std::make_unique<StandInPort>());
    int baud = 115200;
    int parity = 0;
    ASSERT_EQ(port.open(Device, baud, parity, ""), 0);
    // The rights are widened only after the open, which makes no socket in a folder others may
    // enter. Connecting takes search permission on the folders and write permission on the socket.
    ASSERT_EQ(::chmod(runtime_.c_str(), 0711), 0);
    ASSERT_EQ(::chmod((runtime_ + "/tolvane").c_str(), 0711), 0);
    ASSERT_EQ(::chmod(channel().c_str(), 0666), 0);
    int answer[2];
    ASSERT_EQ(::pipe(answer), 0);
    const pid_t other = ::fork();
    if (other == 0) {
        ::close(answer[0]);
        if (::setuid(65534) != 0) ::_exit(1);
        const std::string got = answerOf(ask("stop\n", true));
        (void)!::write(answer[1], got.data(), got.size());
        ::_exit(0);
    }
    ::close(answer[1]);
    // The child connects at its own pace. Without this wait of up to 5 seconds, takeStopRequest
    // could look before anyone has asked and pass for the wrong reason.
    pollfd waiting{stopRequestSocket(), POLLIN, 0};
    ASSERT_EQ(::poll(&waiting, 1, 5000), 1);
    EXPECT_FALSE(takeStopRequest());
    // Reading ends once no write end of the pipe is left, which is why the parent has closed its
    // own copy after the fork.
    EXPECT_EQ(answerOf(answer[0]), "failed refused: the stop is only this user's to ask for\n");
    int status = 0;
    ::waitpid(other, &status, 0);
    EXPECT_EQ(status, 0);
}

TEST_F(StopRequests, APortOpensWithoutASocketWhereOthersMayEnter) {
    ASSERT_EQ(::mkdir((runtime_ + "/tolvane").c_str(), 0755), 0);
    StopListeningPort port(std::make_unique<StandInPort>());
    int baud = 115200;
    int parity = 0;
    // The missing socket costs only the stop requests; the port itself still opens.
    EXPECT_EQ(port.open(Device, baud, parity, ""), 0);
    EXPECT_EQ(stopRequestSocket(), -1);
    EXPECT_FALSE(std::filesystem::exists(channel()));
}

TEST(StopAnswers, ReadBackAsWrittenAndNothingElseReads) {
    StopAnswer answer;
    ASSERT_TRUE(readStopAnswer(stopAnswerLine({false, "the stop failed:\nno reply"}), answer));
    EXPECT_FALSE(answer.standing);
    EXPECT_EQ(answer.sentence, "the stop failed: no reply");
    ASSERT_TRUE(readStopAnswer("stopped the mount acknowledged the stop\n", answer));
    EXPECT_TRUE(answer.standing);
    // In turn: nothing, no sentence or line end, text after the line end, and an unknown first
    // word.
    for (const char* line : {"", "stopped", "stopped it\nmore", "ok it stopped\n"})
        EXPECT_FALSE(readStopAnswer(line, answer)) << line;
}

}  // namespace
}  // namespace tolvane::cli
