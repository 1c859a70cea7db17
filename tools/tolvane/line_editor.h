#pragma once
// The shell's line editor on the terminal (libedit): editing, history kept
// across sessions, Tab completion, Ctrl-C clearing the line, Ctrl-D ending on a
// fresh line. SIGTERM and SIGHUP at the prompt put the terminal back first.
#include <iosfwd>
#include <memory>
#include <string>

#include "tools/tolvane/shell_input.h"

namespace tolvane::cli {

// Null when this build has no line editor. historyFile may be "": no history is kept.
std::unique_ptr<ShellInput> openLineEditor(ShellCompleter completer, const std::string& historyFile,
                                           std::ostream& results);

// $XDG_STATE_HOME/tolvane/shell_history, else ~/.local/state/tolvane/shell_history;
// its folders are made when missing. "" when there is no home to put it in.
std::string shellHistoryFile();

}  // namespace tolvane::cli
