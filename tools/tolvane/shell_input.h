#pragma once
// Where the shell's lines come from: on a terminal, a line editor with history and
// completion; from a pipe or a file, the lines as they are.
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "tools/tolvane/subcommands.h"

namespace tolvane::cli {

class ShellInput {
public:
    // results: where the lines' results go; flushed only once a line is awaited and its
    // signals are caught, so that a signal sent on reading them finds the shell ready.
    explicit ShellInput(std::ostream& results) : results_(results) {}
    virtual ~ShellInput() = default;
    // The next line, without its line break; false at the end of the input.
    virtual bool nextLine(std::string& line) = 0;
    // The signal that ended the input while a line was awaited (SIGTERM, SIGHUP;
    // from a pipe or a file also SIGINT), 0 when the input ran out. Caught, so
    // that the shell stops what it started before the signal ends it.
    int endingSignal() const { return endingSignal_; }
    // Runs when another tolvane's stop request waits while a line is awaited
    // (tools/tolvane/stop_requests.h); unset, the request is closed unanswered.
    void serveStopRequestsWith(std::function<void()> serve) { serveStop_ = std::move(serve); }

protected:
    void serveStopRequest();

    std::ostream& results_;
    int endingSignal_ = 0;

private:
    std::function<void()> serveStop_;
};

// The words Tab offers after the words before, starting with prefix.
using ShellCompleter = std::function<std::vector<std::string>(
    const std::vector<std::string>& before, const std::string& prefix)>;

// The line editor when the console reads the standard input and both it and standard
// error (where the prompt goes) are terminals; else console.in, line by line, with a
// prompt when messages go to a terminal.
std::unique_ptr<ShellInput> openShellInput(Console& console, ShellCompleter completer);

}  // namespace tolvane::cli
