#pragma once
// The ways a person or the system ends the server: the ending signals of host/ending_signals.h
// on POSIX; Ctrl-C, Ctrl-Break, the console closed, logoff and shutdown on Windows.
// Every one stops what clients started, then closes the link.
#include <string>

namespace tolvane::alpaca {

struct Ending {
    int signal;        // the exit code is 128 + signal
    std::string name;  // "signal 15", "Ctrl-C"
};

// The ways out in words, for --help: "SIGINT, SIGTERM, SIGHUP, SIGQUIT or SIGPIPE".
const char* endingSignalsText();

class EndingSignals {
public:
    // Before any other thread starts: from here on they wait for wait().
    EndingSignals();
    // The server has ended: a console closed, a logoff or a shutdown may go on.
    ~EndingSignals();
    EndingSignals(const EndingSignals&) = delete;
    EndingSignals& operator=(const EndingSignals&) = delete;

    // Waits for the first of them.
    Ending wait();
};

}  // namespace tolvane::alpaca
