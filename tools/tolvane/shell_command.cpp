// shell: the subcommands as lines, on one link that stays open.
#include <csignal>
#include <istream>
#include <ostream>

#include "tools/tolvane/command_line.h"
#include "tools/tolvane/interrupt_watch.h"
#include "tools/tolvane/subcommands.h"

namespace tolvane::cli {
namespace {

bool isOneOf(const std::string& word, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (word == name) return true;
    }
    return false;
}

}  // namespace

std::string runShell(MountSession& session, const Request& request, Report&, Console& console) {
    console.messages << "tolvane shell on " << session.port()
                     << "; \"help\" lists the subcommands, \"quit\" leaves\n";
    std::string line;
    for (;;) {
        if (console.terminal) console.messages << "tolvane> " << std::flush;
        if (!std::getline(console.in, line)) break;
        const std::vector<std::string> words = shellWords(line);
        if (words.empty()) continue;
        if (isOneOf(words[0], {"quit", "exit"})) break;

        ParsedCommandLine parsed = parseShellLine(
            isOneOf(words[0], {"help", "?"}) ? std::vector<std::string>{"--help"} : words, request);
        if (!parsed.help.empty()) {
            console.out << parsed.help << "  help, quit\n";
            continue;
        }
        std::string problem = parsed.problem;
        if (problem.empty()) problem = driverArgumentProblem(session, parsed.request);
        Report report;
        if (problem.empty()) problem = runSubcommand(session, parsed.request, report, console);
        if (!problem.empty()) {
            // A Ctrl-C stops one line's motion; SIGTERM or SIGHUP ends the shell too.
            const int signal = signalEndingTheRun();
            if (signal != 0 && signal != SIGINT) return problem;
            forgetSignalEnding();
            console.messages << "tolvane: " << problem << "\n";
            continue;
        }
        report.print(console.out, request.json);
        console.out << std::flush;
    }
    return "";
}

}  // namespace tolvane::cli
