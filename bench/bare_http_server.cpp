// The floor of the Alpaca round trip: the same HTTP library, answering every GET
// with a fixed reply the size of a member's, doing nothing else. Prints "ready"
// once it listens on --listen ADDRESS:PORT; serves until SIGTERM or SIGINT.
// --workers N: N threads, and kept-alive connections never closed for a count of
// requests, so that N clients each keep one (the library's way: a thread each);
// else the library's defaults.
#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    std::string listen;
    int workers = 0;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--listen") == 0) listen = argv[i + 1];
        if (std::strcmp(argv[i], "--workers") == 0) workers = std::atoi(argv[i + 1]);
    }
    const std::size_t colon = listen.rfind(':');
    if (colon == std::string::npos) {
        std::fprintf(stderr, "usage: %s --listen ADDRESS:PORT [--workers N]\n", argv[0]);
        return 2;
    }
    const std::string reply =
        R"({"Value":3.141592653589793,"ClientTransactionID":0,"ServerTransactionID":0,)"
        R"("ErrorNumber":0,"ErrorMessage":""})";
    // The signals are taken by one thread, so that stopping runs outside a handler.
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGTERM);
    sigaddset(&stopping, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);
    httplib::Server server;
    server.set_tcp_nodelay(true);  // else Nagle waits out the client's delayed ACK
    if (workers > 0) {
        server.new_task_queue = [workers] {
            return new httplib::ThreadPool(static_cast<std::size_t>(workers));
        };
        server.set_keep_alive_max_count(1000000);
        server.set_keep_alive_timeout(15);
    }
    server.Get(R"(/api/v1/telescope/0/(\w+))",
               [&reply](const httplib::Request&, httplib::Response& response) {
                   response.set_content(reply, "application/json");
               });
    if (!server.bind_to_port(listen.substr(0, colon).c_str(),
                             std::stoi(listen.substr(colon + 1)))) {
        std::fprintf(stderr, "%s: cannot listen on %s\n", argv[0], listen.c_str());
        return 1;
    }
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopping, &signal);
        server.stop();
    });
    std::printf("ready\n");
    std::fflush(stdout);
    server.listen_after_bind();
    ::kill(::getpid(), SIGTERM);  // frees the stopper if the server ended by itself
    stopper.join();
    return 0;
}
