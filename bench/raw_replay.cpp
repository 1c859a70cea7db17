/*
 * Turns a simulator's wire log into commands with reply lengths and plays them over a terminal
 * with plain write, poll and read. Replies are checked by length alone, so a replay needs a far
 * end that answers with as many bytes as were recorded. The first exchange that falls short ends
 * the replay.
 */
#include "bench/raw_replay.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "sim/wire_log.h"

namespace tolvane::bench {
namespace {

constexpr int ReplyTimeoutMs = 1000;

speed_t speedOf(int baud) { return baud == 9600 ? B9600 : B115200; }

// Reads one reply and discards its bytes; a length of 0 succeeds at once, for a command that got
// no answer. The time-out starts afresh with each poll, so it limits the silence between pieces,
// not the whole reply.
bool readExactly(int fd, int length) {
    char buffer[256];
    int received = 0;
    while (received < length) {
        pollfd watch{fd, POLLIN, 0};
        if (::poll(&watch, 1, ReplyTimeoutMs) <= 0) return false;
        const ssize_t got = ::read(fd, buffer, static_cast<size_t>(length - received));
        if (got < 0 && errno == EAGAIN) continue;
        if (got <= 0) return false;
        received += static_cast<int>(got);
    }
    return true;
}

}  // namespace

std::vector<RecordedExchange> exchangesInWireLog(const std::string& path) {
    std::vector<RecordedExchange> exchanges;
    std::string pending;  // host bytes of a command not yet closed by '#'
    for (const sim::WireLogLine& line : sim::readWireLog(path)) {
        if (line.bytes.empty()) continue;
        if (!line.fromHost) {
            // Reply bytes count towards the command closed last; those logged before the first
            // command are dropped.
            if (!exchanges.empty()) exchanges.back().replyLength += static_cast<int>(line.bytes.size());
            continue;
        }
        pending += line.bytes;
        // A logged line may hold several commands or a part of one: ":GLS#:GE" yields ":GLS#" and
        // leaves ":GE" to be completed by the next host line.
        for (std::size_t end = pending.find('#'); end != std::string::npos; end = pending.find('#')) {
            exchanges.push_back({pending.substr(0, end + 1), 0});
            pending.erase(0, end + 1);
        }
    }
    return exchanges;
}

std::size_t wireBytes(const std::vector<RecordedExchange>& exchanges) {
    std::size_t bytes = 0;
    for (const RecordedExchange& exchange : exchanges)
        bytes += exchange.command.size() + static_cast<std::size_t>(exchange.replyLength);
    return bytes;
}

bool replayRaw(const std::string& device, int baud, const std::vector<RecordedExchange>& exchanges,
               std::string& error) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = device + ": " + std::strerror(errno);
        return false;
    }
    termios line{};
    ::tcgetattr(fd, &line);
    ::cfmakeraw(&line);
    ::cfsetispeed(&line, speedOf(baud));
    ::cfsetospeed(&line, speedOf(baud));
    ::tcsetattr(fd, TCSANOW, &line);
    bool complete = true;
    for (const RecordedExchange& exchange : exchanges) {
        const auto length = static_cast<ssize_t>(exchange.command.size());
        if (::write(fd, exchange.command.data(), exchange.command.size()) != length ||
            !readExactly(fd, exchange.replyLength)) {
            error = "no full reply to " + exchange.command;
            complete = false;
            break;
        }
    }
    ::close(fd);
    return complete;
}

}  // namespace tolvane::bench
