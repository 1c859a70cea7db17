// shell: the subcommands as lines, on one link that stays open.
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <iostream>
#include <ostream>

#include "tools/tolvane/caught_signals.h"
#include "tools/tolvane/command_line.h"
#include "tools/tolvane/interrupt_watch.h"
#include "tools/tolvane/motion_stop.h"
#include "tools/tolvane/shell_input.h"
#include "tools/tolvane/subcommands.h"

namespace tolvane::cli {
namespace {

bool isOneOf(const std::string& word, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (word == name) return true;
    }
    return false;
}

// The shell's own words, beside the subcommands.
constexpr const char* ShellWords[] = {"help", "reconnect", "quit", "exit"};

std::vector<std::string> completeShellLine(const std::vector<std::string>& before,
                                           const std::string& prefix) {
    std::vector<std::string> candidates = shellLineCompletions(before, prefix);
    if (!before.empty()) return candidates;
    for (const char* word : ShellWords) {
        if (std::string(word).compare(0, prefix.size(), prefix) == 0) candidates.push_back(word);
    }
    std::sort(candidates.begin(), candidates.end());
    return candidates;
}

// The end of the input, quit, or a signal at the prompt is a way out: what the
// lines started and the mount may still run (a slew whose stop did not take) is
// stopped. What was stopped goes to messages; "" or what did not stop.
std::string stopWhatStillRuns(MountSession& session, Console& console) {
    const host::MotionLedger& ledger = session.host().ledger();
    if (!ledger.toStop()) return "";
    // A motion seen to end needs no stop.
    host::MountSnapshot now;
    session.host().poll(now);
    const host::StopReport stopped = session.host().stopWhatIStarted();
    if (stopped.words.empty()) return "";
    if (stopped.code != result::Ok) return "at the shell's end, " + stopped.words;
    console.messages << "tolvane: at the shell's end, " << stopped.words << "\n";
    return "";
}

volatile sig_atomic_t outputGone = 0;

extern "C" void onOutputGone(int) { outputGone = 1; }

// A line of only blanks, or a comment: "# the second target".
bool saysNothing(const std::string& line) {
    // "\r" counts as blank, so an empty line from a file with CRLF line ends is skipped too.
    const std::size_t first = line.find_first_not_of(" \t\r");
    return first == std::string::npos || line[first] == '#';
}

}  // namespace

std::string runShell(MountSession& session, const Request& request, Report&, Console& console) {
    // For the person at the terminal; a file of lines gets none.
    if (console.terminal && &console.in == &std::cin && ::isatty(STDIN_FILENO) == 1)
        console.messages << "tolvane shell on " << session.port()
                         << "; \"help\" lists the subcommands, \"quit\" leaves\n";
    const auto input = openShellInput(console, completeShellLine);
    input->serveStopRequestsWith(
        [&session, &console] { serveStopRequest(session, console.messages); });
    int lines = 0;
    int failedLines = 0;
    std::string lostLink;  // why the link went; "" while it stands
    // What the mount last reported while linked: reconnect brings its rate back.
    std::optional<MountStatusReport> before = lastMountStatus(session);
    const auto failed = [&](const std::string& problem, int exitCode) {
        ++failedLines;
        console.errors << "tolvane: " << problem << "\n";
        if (request.json) Report::printFailure(console.out, problem, exitCode);
    };
    // SIGPIPE outside a motion (the reader of the results gone) ends the shell as a
    // way out, with 128 + SIGPIPE once what its lines started is stopped.
    outputGone = 0;
    const CaughtSignals output({SIGPIPE}, onOutputGone);
    std::string line;
    for (;;) {
        if (outputGone != 0 || !input->nextLine(line)) break;
        if (saysNothing(line)) continue;
        const std::vector<std::string> words = shellWords(line);
        if (words.empty()) continue;
        if (isOneOf(words[0], {"quit", "exit"})) break;
        ++lines;

        if (words[0] == "reconnect") {
            int exitCode = exit_code::Failed;
            const std::string problem = runReconnect(session, words, before, console, exitCode);
            if (!problem.empty()) {
                if (exitCode == exit_code::Failed && session.linkLost()) lostLink = problem;
                failed(problem, exitCode);
                continue;
            }
            lostLink.clear();
            before = lastMountStatus(session);
            continue;
        }
        ParsedCommandLine parsed = parseShellLine(
            isOneOf(words[0], {"help", "?"}) ? std::vector<std::string>{"--help"} : words, request);
        if (!parsed.help.empty()) {
            console.out << parsed.help << "  help, reconnect, quit\n";
            continue;
        }
        if (!parsed.problem.empty()) {
            failed(parsed.problem, parsed.exitCode);
            continue;
        }
        if (needsNoMount(parsed.request.subcommand)) {
            Report report;
            int exitCode = exit_code::Failed;
            const std::string problem = runWithoutMount(parsed.request, report, exitCode);
            if (!problem.empty()) failed(problem, exitCode);
            else report.print(console.out, request.json);
            continue;
        }
        if (!lostLink.empty()) {
            failed("the link to the mount is lost (" + lostLink + "); \"reconnect\" links again",
                   exit_code::Failed);
            continue;
        }
        std::string problem = driverArgumentProblem(session, parsed.request);
        if (!problem.empty()) {
            failed(problem, exit_code::BadUsage);
            continue;
        }
        Report report;
        problem = runSubcommand(session, parsed.request, report, console);
        if (auto status = lastMountStatus(session)) before = status;
        if (!problem.empty()) {
            // A Ctrl-C stops one line's motion; SIGTERM or SIGHUP ends the shell too.
            const int signal = signalEndingTheRun();
            if (signal != 0 && signal != SIGINT) return problem;
            forgetSignalEnding();
            if (session.linkLost()) lostLink = problem;
            failed(problem, exit_code::Failed);
            continue;
        }
        // Flushed by the input once the next line is awaited.
        report.print(console.out, request.json);
    }
    const std::string unstopped = stopWhatStillRuns(session, console);
    if (const int signal = input->endingSignal()) {
        if (!unstopped.empty()) console.errors << "tolvane: " << unstopped << "\n";
        ::raise(signal);
    }
    if (!unstopped.empty()) return unstopped;
    if (outputGone != 0) {
        endRunBySignal(SIGPIPE);
        return "the shell was ended by SIGPIPE (its output went away)";
    }
    if (failedLines == 0) return "";
    return std::to_string(failedLines) + " of the shell's " + std::to_string(lines) +
           " lines failed";
}

}  // namespace tolvane::cli
