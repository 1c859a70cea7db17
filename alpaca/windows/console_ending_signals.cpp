// Windows' ways out reach a console program as console events, each on a thread the
// system starts. A closed console, a logoff or a shutdown ends the process once the
// handler returns: it returns when the server has ended.
#include <windows.h>

#include <csignal>

#include "alpaca/ending_signals.h"

namespace tolvane::alpaca {
namespace {

struct ConsoleEvent {
    DWORD event;
    int signal;  // as the POSIX signal of the same meaning
    const char* name;
    bool endsProcess;
};

constexpr ConsoleEvent ConsoleEvents[] = {
    {CTRL_C_EVENT, SIGINT, "Ctrl-C", false},
    {CTRL_BREAK_EVENT, SIGBREAK, "Ctrl-Break", false},
    {CTRL_CLOSE_EVENT, 1, "the console closed", true},
    {CTRL_LOGOFF_EVENT, SIGTERM, "logoff", true},
    {CTRL_SHUTDOWN_EVENT, SIGTERM, "shutdown", true},
};

HANDLE ending = nullptr;   // set by the first event
HANDLE ended = nullptr;    // set once the server has ended
LONG first = -1;           // index of the first event in ConsoleEvents

BOOL WINAPI onConsoleEvent(DWORD event) {
    for (LONG index = 0; index < static_cast<LONG>(std::size(ConsoleEvents)); ++index) {
        if (ConsoleEvents[index].event != event) continue;
        ::InterlockedCompareExchange(&first, index, -1);
        ::SetEvent(ending);
        if (ConsoleEvents[index].endsProcess) ::WaitForSingleObject(ended, INFINITE);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

const char* endingSignalsText() {
    return "Ctrl-C, Ctrl-Break, its console window closed, logoff or shutdown";
}

EndingSignals::EndingSignals() {
    ending = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ended = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // A program started in a new process group has Ctrl-C turned off: turned on again.
    ::SetConsoleCtrlHandler(nullptr, FALSE);
    ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

EndingSignals::~EndingSignals() { ::SetEvent(ended); }

Ending EndingSignals::wait() {
    ::WaitForSingleObject(ending, INFINITE);
    const ConsoleEvent& event = ConsoleEvents[first >= 0 ? first : 0];
    return {event.signal, event.name};
}

}  // namespace tolvane::alpaca
