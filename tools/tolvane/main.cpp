// tolvane: drives a mount, or the built-in simulator, through the Tolvane plug-in.
#include <unistd.h>

#include <iostream>

#include "tools/tolvane/command_line.h"
#include "tools/tolvane/interrupt_watch.h"
#include "tools/tolvane/mount_session.h"
#include "tools/tolvane/subcommands.h"

namespace {

int refused(const std::string& problem, int exitCode) {
    std::cerr << "tolvane: " << problem << "\n";
    return exitCode;
}

int runTolvane(int argc, char** argv) {
    using namespace tolvane::cli;
    ParsedCommandLine parsed = parseCommandLine(argc, argv);
    if (!parsed.help.empty()) {
        std::cout << parsed.help;
        return exit_code::Done;
    }
    if (!parsed.problem.empty()) return refused(parsed.problem, parsed.exitCode);
    Request& request = parsed.request;

    std::string problem;
    int exitCode = exit_code::Failed;
    auto session = MountSession::create(request, std::cerr, problem, exitCode);
    if (!session) return refused(problem, exitCode);
    problem = driverArgumentProblem(*session, request);
    if (!problem.empty()) return refused(problem, exit_code::BadUsage);

    problem = session->link();
    if (!problem.empty()) return refused(problem, exit_code::Failed);

    Console console{std::cin, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1};
    Report report;
    problem = runSubcommand(*session, request, report, console);
    if (!problem.empty()) {
        const int signal = signalEndingTheRun();
        // 128 + the signal, the shell's convention, once the motion it ended was stopped.
        return refused(problem, signal != 0 ? 128 + signal : exit_code::Failed);
    }
    problem = session->unsavedSettings();
    if (!problem.empty()) return refused(problem, exit_code::Failed);
    if (!report.empty()) report.print(std::cout, request.json);
    return exit_code::Done;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return runTolvane(argc, argv);
    } catch (const std::exception& error) {
        return refused(std::string("unexpected failure: ") + error.what(),
                       tolvane::cli::exit_code::Failed);
    }
}
