/*
 * Picks the shell's source of lines: the line editor on a terminal, or plain reading of console.in
 * when there is no terminal or the editor cannot be opened.
 */
#include "tools/tolvane/shell_input.h"

#include <unistd.h>

#include <iostream>

#include "tools/tolvane/line_editor.h"

namespace tolvane::cli {
namespace {

class StreamInput final : public ShellInput {
public:
    explicit StreamInput(Console& console) : console_(console) {}
    bool nextLine(std::string& line) override {
        if (console_.terminal) console_.messages << "tolvane> " << std::flush;
        // A last line without a line break still counts; the call after it returns false.
        return static_cast<bool>(std::getline(console_.in, line));
    }

private:
    // Held by reference, so the console must outlive this object.
    Console& console_;
};

}  // namespace

std::unique_ptr<ShellInput> openShellInput(Console& console, ShellCompleter completer) {
    // The editor reads the terminal itself: only when the console's input is that terminal.
    if (&console.in == &std::cin && ::isatty(STDIN_FILENO) == 1 && ::isatty(STDERR_FILENO) == 1) {
        if (auto editor = openLineEditor(std::move(completer), shellHistoryFile())) return editor;
    }
    return std::make_unique<StreamInput>(console);
}

}  // namespace tolvane::cli
