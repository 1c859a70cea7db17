#pragma once
// The command line of `tolvane`, and the same subcommands as lines of the shell.
#include <string>
#include <vector>

#include "tools/common/exit_codes.h"
#include "tools/tolvane/request.h"

namespace tolvane::cli {

namespace exit_code = ::tolvane::exit_code;

struct ParsedCommandLine {
    Request request;
    int exitCode = exit_code::Done;
    std::string problem;  // one sentence when the line was refused
    std::string help;     // the help text (or the version) when it was asked for
    bool proceed() const { return problem.empty() && help.empty(); }
};

// argv as main receives it. Every argument is checked here, except the jog rate
// name, which only the driver knows.
ParsedCommandLine parseCommandLine(int argc, const char* const* argv);

// One line of the shell, cut into words; link and output options stay those of the run.
ParsedCommandLine parseShellLine(const std::vector<std::string>& words, const Request& run);

// The subcommand names and options that may follow the words before, and start with
// prefix: for the shell's Tab, and the bash completion of the program.
std::vector<std::string> commandLineCompletions(const std::vector<std::string>& before,
                                                const std::string& prefix);
std::vector<std::string> shellLineCompletions(const std::vector<std::string>& before,
                                              const std::string& prefix);

// What the bash completion asks: `tolvane __complete WORD... PREFIX`, the words
// typed after the program's name and the one being completed (none: "").
inline constexpr char CompletionRequest[] = "__complete";
std::vector<std::string> completionsAsked(int argc, const char* const* argv);

// Cuts a shell line at blanks; "double" or 'single' quotes keep blanks inside a word.
std::vector<std::string> shellWords(const std::string& line);

}  // namespace tolvane::cli
