#pragma once
// The HTTP server with a door of its own in front of the library's request
// handling: one server per address (no port shared with another process), a
// bound on the connections one address may hold, and a time within which a
// request must arrive whole. The door reads every request's head and body
// itself, without a worker, so a slow or silent client holds no worker and
// cannot keep another request out; a worker gets only a request complete.
//
// The keep-alive timeout and count, the read and write timeouts and the task
// queue are the library's own settings (set_keep_alive_timeout, new_task_queue…).
#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "alpaca/door_sockets.h"

namespace tolvane::alpaca {

class BoundedServer : public httplib::Server {
public:
    // Connections one address may hold at once; one more is answered 503 and closed.
    static constexpr std::size_t ConnectionsPerAddress = 128;
    // A request (head and body) must arrive whole within this of its first byte: else 408.
    static constexpr std::chrono::seconds RequestReadLimit{2};
    static constexpr std::size_t HeadLimit = 16 * 1024;   // 431 beyond it
    static constexpr std::size_t BodyLimit = 256 * 1024;  // 413 beyond it

    BoundedServer();
    ~BoundedServer() override;

    // After bind_to_port or bind_to_any_port: serves until stopServing. False when
    // nothing was bound or the door could not be made.
    bool serve();
    // From any thread: ends serve once the requests being served are answered.
    void stopServing();

    struct Connection;

private:
    void runDoor();
    void accept();
    // Reads what has come; a request complete goes to a worker.
    void readFrom(const std::shared_ptr<Connection>& connection);
    // The request buffered is whole: the worker answers it.
    void handOver(const std::shared_ptr<Connection>& connection);
    void serveRequest(const std::shared_ptr<Connection>& connection);
    void returned(const std::shared_ptr<Connection>& connection);
    void refuse(const std::shared_ptr<Connection>& connection, int status,
                const std::string& why);
    void close(const std::shared_ptr<Connection>& connection);
    void wake();

    door::WakeUp wakeUp_;
    std::unique_ptr<httplib::TaskQueue> workers_;
    // The connections the door waits on (not with a worker), by descriptor.
    std::map<socket_t, std::shared_ptr<Connection>> waiting_;
    std::map<std::string, std::size_t> perAddress_;  // door thread only
    // Out of descriptors: accepting waits for a connection to close, or this.
    std::chrono::steady_clock::time_point acceptPausedUntil_{};
    std::mutex returnMutex_;
    std::vector<std::shared_ptr<Connection>> returned_;  // back from a worker
    bool stopping_ = false;                               // under returnMutex_
};

}  // namespace tolvane::alpaca
