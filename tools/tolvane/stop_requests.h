#pragma once
// The holder's end of stop requests: while this tolvane holds a port, another
// tolvane of the same user may ask it to stop the mount. Requests wait on a socket
// beside the port (tools/tolvane/stop_channel.h); a motion's wait and the shell's
// prompt take them, stop the mount and answer. Nothing a request says is sent on:
// only the stop itself.
#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

#include "tolvane/x2/host_services.h"
#include "tools/tolvane/stop_channel.h"

namespace tolvane::cli {

// A request taken, answered once; closed unanswered, the asker tries the port itself.
class StopRequest {
public:
    StopRequest(int connection, pid_t asker) : connection_(connection), asker_(asker) {}
    ~StopRequest();
    StopRequest(StopRequest&& other) noexcept;
    StopRequest& operator=(StopRequest&&) = delete;
    StopRequest(const StopRequest&) = delete;
    StopRequest& operator=(const StopRequest&) = delete;

    // "tolvane (PID 4321)".
    std::string askerText() const;
    void answer(const StopAnswer& answer);

private:
    int connection_;
    pid_t asker_;
};

// The socket of the port this process holds, readable while a request waits; -1 when none.
int stopRequestSocket();
// The request that waits, once it is this user's and asks for the stop; none when
// none waits, or it was refused (and answered so).
std::optional<StopRequest> takeStopRequest();

// The serial service with the socket beside it while the port is open.
class StopListeningPort final : public SerialIoInterface {
public:
    explicit StopListeningPort(std::unique_ptr<SerialIoInterface> port);
    ~StopListeningPort() override;
    StopListeningPort(const StopListeningPort&) = delete;
    StopListeningPort& operator=(const StopListeningPort&) = delete;

    int open(const char* portName, int& baudRate, int& parity, const char* options) override;
    int close() override;
    int postWrite() override { return port_->postWrite(); }
    int preWrite() override { return port_->preWrite(); }
    int read(char* buffer, int countWanted, int& countReceived, int& timeoutMs) override {
        return port_->read(buffer, countWanted, countReceived, timeoutMs);
    }
    int write(const char* buffer, int& count, int& countWritten) override {
        return port_->write(buffer, count, countWritten);
    }

    class Listener;

private:
    std::unique_ptr<SerialIoInterface> port_;
    std::unique_ptr<Listener> listener_;
};

}  // namespace tolvane::cli
