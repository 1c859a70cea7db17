// tolvane: drives a mount, or the built-in simulator, through the Tolvane plug-in.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <streambuf>

#include "tools/tolvane/command_line.h"
#include "tools/tolvane/ending_signals.h"
#include "tools/tolvane/interrupt_watch.h"
#include "tools/tolvane/mount_session.h"
#include "tools/tolvane/subcommands.h"

namespace {

using namespace tolvane::cli;

// Where -q sends what is not a result or a failure.
class Discarded : public std::streambuf {
protected:
    // Any value but eof tells the stream that the character was taken, so it stays good while its
    // output vanishes.
    int overflow(int c) override { return c; }
};

// Every failure is one sentence on standard error; with --json also an object on
// standard output, so that a script reading it learns why.
struct FailureOutput {
    bool json;
    int operator()(const std::string& problem, int exitCode) const {
        std::cerr << "tolvane: " << problem << "\n";
        if (json) Report::printFailure(std::cout, problem, exitCode);
        return exitCode;
    }
};

// Looks at the raw arguments, because parsing can fail before --json is taken into the request.
bool asksForJson(int argc, char** argv) {
    for (int index = 1; index < argc; ++index) {
        if (std::strcmp(argv[index], "--json") == 0) return true;
    }
    return false;
}

int runTolvane(int argc, char** argv) {
    restoreTerminalsBeforeEnding();
    // Answered before parsing, since a line still being typed need not be a valid command.
    if (argc >= 2 && std::strcmp(argv[1], CompletionRequest) == 0) {
        for (const std::string& candidate : completionsAsked(argc, argv))
            std::cout << candidate << "\n";
        return exit_code::Done;
    }
    ParsedCommandLine parsed = parseCommandLine(argc, argv);
    if (!parsed.help.empty()) {
        std::cout << parsed.help;
        return exit_code::Done;
    }
    const FailureOutput failed{parsed.request.json || asksForJson(argc, argv)};
    if (!parsed.problem.empty()) return failed(parsed.problem, parsed.exitCode);
    Request& request = parsed.request;

    Discarded discarded;
    std::ostream quiet(&discarded);
    std::ostream& messages = request.link.verbosity == Verbosity::Quiet ? quiet : std::cerr;

    Report report;
    std::string problem;
    // Stands unless a callee sets another code, so a problem reported without one still ends the
    // run as a failure.
    int exitCode = exit_code::Failed;
    if (needsNoMount(request.subcommand)) {
        problem = runWithoutMount(request, report, exitCode);
        if (!problem.empty()) return failed(problem, exitCode);
        report.print(std::cout, request.json);
        return exit_code::Done;
    }

    auto session = MountSession::create(request, messages, problem, exitCode);
    if (!session) return failed(problem, exitCode);
    // Checked before link(), so arguments the driver cannot take end as bad usage without the line
    // being opened by it.
    problem = driverArgumentProblem(*session, request);
    if (!problem.empty()) return failed(problem, exit_code::BadUsage);

    // The terminal flag is taken from standard error, where messages go unless -q is given;
    // standard output may well be a pipe.
    Console console{std::cin, std::cout, messages, std::cerr, ::isatty(STDERR_FILENO) == 1};
    problem = session->link();
    // A port held elsewhere is not the end for abort, which is passed to the holder; an empty
    // answer then goes on to the success path below. Other subcommands fail with the holders
    // named.
    if (!problem.empty() && session->portHeldElsewhere()) {
        problem = request.subcommand == Subcommand::Abort
                      ? abortThroughHolder(*session, request, report, console, problem)
                      : namingHolders(problem, session->port(), false);
    } else if (problem.empty()) {
        // An exchange log that cannot be written fails the run before the subcommand starts. It is
        // asked again afterwards, since writing can also fail while the subcommand runs.
        problem = session->unwrittenLog();
        if (problem.empty()) problem = runSubcommand(*session, request, report, console);
    }
    if (!problem.empty()) {
        // An interrupt from the keyboard, SIGINT with number 2, gives 130; with no such signal the
        // code is the plain failure.
        const int signal = signalEndingTheRun();
        // 128 + the signal, the shell's convention, once the motion it ended was stopped.
        return failed(problem, signal != 0 ? exit_code::signalled(signal) : exit_code::Failed);
    }
    // A subcommand that succeeded still fails the run when its settings or log were not written,
    // and its report is then not printed.
    problem = session->unsavedSettings();
    if (problem.empty()) problem = session->unwrittenLog();
    if (!problem.empty()) return failed(problem, exit_code::Failed);
    if (!report.empty()) report.print(std::cout, request.json);
    return exit_code::Done;
}

// Output that did not reach standard output (a full disk, a closed descriptor)
// fails the run.
int withResultsWritten(int exitCode) {
    // Cleared first, so that a nonzero value after the flush does not stem from some earlier call.
    // When it stays zero, the sentence goes without a reason.
    errno = 0;
    std::cout.flush();
    if (std::cout.good()) return exitCode;
    const int error = errno;
    std::cerr << "tolvane: the results could not be written to standard output"
              << (error != 0 ? std::string(": ") + std::strerror(error) : std::string()) << "\n";
    // Only success is replaced: a run that already failed keeps its own, more telling code.
    return exitCode == exit_code::Done ? exit_code::Failed : exitCode;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return withResultsWritten(runTolvane(argc, argv));
    } catch (const std::exception& error) {
        // The parsed request is gone once the exception has left runTolvane, so the arguments are
        // searched again.
        const FailureOutput failed{asksForJson(argc, argv)};
        return failed(std::string("unexpected failure: ") + error.what(), exit_code::Failed);
    }
}
