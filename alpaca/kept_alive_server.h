#pragma once
// The HTTP server: the library's parsing and routing, with connections of our
// own keeping. A kept-alive connection waits in one epoll while idle and holds
// a worker only while a request whose headers have arrived is read and answered;
// the server closes one only when it stops, or idle past its keep-alive time.
#include <httplib.h>

#include <chrono>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace tolvane::alpaca {

class KeptAliveServer : public httplib::Server {
public:
    KeptAliveServer(std::size_t workers, std::chrono::seconds keepAlive);
    ~KeptAliveServer() override;
    KeptAliveServer(const KeptAliveServer&) = delete;
    KeptAliveServer& operator=(const KeptAliveServer&) = delete;

    // Stops listening (another thread's listen_after_bind returns), answers the
    // requests being served with Connection: close, and closes every connection.
    void stopServing();

    // Called while a request is answered (an error handler's): the connection
    // closes after this answer, for a request whose framing cannot be trusted.
    static void closeAfterAnswer();

    // The connections open now.
    std::size_t connections() const;

private:
    struct Connection;

    // Called for each accepted socket, on the listening thread: handed to the epoll.
    bool process_and_close_socket(socket_t sock) override;
    void waitForRequests();
    // On the epoll's thread: takes what arrived; a request whose headers are in goes
    // to a worker.
    void readArrived(Connection& connection);
    void serve(Connection& connection);
    void awaitNext(Connection& connection);
    // Under lock_.
    void close(int fd);
    int msUntilIdleEnds() const;
    void closeIdle();

    const std::chrono::seconds keepAlive_;
    const int epoll_;
    const int wake_;  // an eventfd: stopping
    mutable std::mutex lock_;
    std::map<int, std::unique_ptr<Connection>> connections_;
    bool stopping_ = false;
    std::unique_ptr<httplib::ThreadPool> workers_;
    std::thread waiter_;
};

}  // namespace tolvane::alpaca
