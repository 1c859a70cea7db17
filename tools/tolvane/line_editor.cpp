#include "tools/tolvane/line_editor.h"

#include <cstdlib>

#include <sys/stat.h>

#if defined(TOLVANE_WITH_LINE_EDITOR)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>

#include <editline/readline.h>

#include "tools/tolvane/caught_signals.h"
#include "tools/tolvane/command_line.h"
#include "tools/tolvane/stop_requests.h"
#endif

namespace tolvane::cli {

// A relative path in either variable is passed over. mkdir makes one level at a time, hence the
// steps: with HOME=/home/u they are .local, state and tolvane. Its result is not looked at,
// because a folder that is already there fails too; a folder that could not be made shows when the
// history is written.
std::string shellHistoryFile() {
    std::string folder;
    const char* state = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    if (state != nullptr && state[0] == '/') {
        folder = state;
    } else if (home != nullptr && home[0] == '/') {
        folder = std::string(home) + "/.local";
        ::mkdir(folder.c_str(), 0700);
        folder += "/state";
    } else {
        return "";
    }
    ::mkdir(folder.c_str(), 0700);
    folder += "/tolvane";
    ::mkdir(folder.c_str(), 0700);
    return folder + "/shell_history";
}

#if defined(TOLVANE_WITH_LINE_EDITOR)

namespace {

constexpr char Prompt[] = "tolvane> ";
constexpr int HistoryLength = 1000;

// The editor calls back into plain functions: the one editor's state lives here.
int signalWrite = -1;
bool lineEnded = false;
bool inputEnded = false;
std::string lineRead;
ShellCompleter* completer = nullptr;
std::vector<std::string> matches;

extern "C" void onPromptSignal(int number) {
    const int savedErrno = errno;
    // The byte is the signal's number, so that takeSignals can tell a resize from a Ctrl-C or an
    // ending.
    const char byte = static_cast<char>(number);
    if (signalWrite >= 0) (void)!::write(signalWrite, &byte, 1);
    errno = savedErrno;
}

// A null text means the end of input. Otherwise the line was allocated by the library and is this
// function's to free, once it is copied.
extern "C" void onLine(char* text) {
    if (text == nullptr) {
        inputEnded = true;
    } else {
        lineRead = text;
        lineEnded = true;
        std::free(text);
    }
    // The terminal is the subcommand's while the line runs.
    rl_callback_handler_remove();
}

// The library calls with state 0 for the first match and non-zero for the next ones, until null
// comes back. It frees each string, so a match is handed over as a strdup copy.
extern "C" char* nextMatch(const char*, int state) {
    static std::size_t index = 0;
    if (state == 0) index = 0;
    if (index >= matches.size()) return nullptr;
    return ::strdup(matches[index++].c_str());
}

// The completer gets the words before the one being typed, then that one: for "jog n" start is 4,
// so "jog " is split into words and text is "n".
extern "C" char** completeWord(const char* text, int start, int) {
    rl_attempted_completion_over = 1;  // never file names
    matches = completer != nullptr
                  ? (*completer)(shellWords(std::string(rl_line_buffer, start)), text)
                  : std::vector<std::string>{};
    return rl_completion_matches(text, nextMatch);
}

// The editor takes only the characters of the locale's character set, and a program
// starts in "C": ASCII. A terminal types UTF-8 (the minus sign, the degree sign), so
// the characters are read as UTF-8 even where the environment names no such locale.
// Only the character set: numbers keep their points.
void readUtf8Characters() {
    const auto utf8 = [] {
        const char* set = ::nl_langinfo(CODESET);
        return set != nullptr && std::strcmp(set, "UTF-8") == 0;
    };
    if (std::setlocale(LC_CTYPE, "") != nullptr && utf8()) return;
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "C");
}

class LineEditor final : public ShellInput {
public:
    LineEditor(ShellCompleter completeWith, std::string historyFile, std::ostream& results)
        : ShellInput(results),
          completer_(std::move(completeWith)),
          historyFile_(std::move(historyFile)) {
        readUtf8Characters();
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
            signalRead_ = ends[0];
            signalWrite = ends[1];
        }
        completer = &completer_;
        rl_readline_name = "tolvane";
        rl_instream = stdin;
        rl_outstream = stderr;  // with the other messages; standard output holds results only
        rl_catch_signals = 0;
        rl_catch_sigwinch = 0;
        rl_attempted_completion_function = completeWord;
        using_history();
        stifle_history(HistoryLength);
        if (!historyFile_.empty()) read_history(historyFile_.c_str());
    }

    ~LineEditor() override {
        // With no line added the file is left untouched.
        if (!historyFile_.empty() && added_ > 0) {
            const int failed = write_history(historyFile_.c_str());
            if (failed != 0) {
                std::fprintf(rl_outstream,
                             "tolvane: the shell's lines could not be kept in %s (%s)\n",
                             historyFile_.c_str(), std::strerror(failed));
            } else {
                history_truncate_file(historyFile_.c_str(), HistoryLength);
            }
        }
        clear_history();
        // It points at a member of this object, which is about to go away.
        completer = nullptr;
        if (signalRead_ >= 0) ::close(signalRead_);
        if (signalWrite >= 0) ::close(signalWrite);
        signalWrite = -1;
    }
    LineEditor(const LineEditor&) = delete;
    LineEditor& operator=(const LineEditor&) = delete;

    bool nextLine(std::string& line) override {
        // While the prompt waits, its signals are caught; given back before a line runs.
        CaughtSignals signals({SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH}, onPromptSignal);
        results_.flush();
        lineEnded = inputEnded = false;
        rl_callback_handler_install(Prompt, onLine);
        while (!lineEnded && !inputEnded) {
            pollfd ready[3] = {{STDIN_FILENO, POLLIN, 0},
                               {signalRead_, POLLIN, 0},
                               {stopRequestSocket(), POLLIN, 0}};
            if (::poll(ready, 3, -1) < 0) {
                if (errno == EINTR) continue;
                rl_callback_handler_remove();
                return false;
            }
            if ((ready[1].revents & POLLIN) != 0 && !takeSignals(signals)) return false;
            if ((ready[2].revents & POLLIN) != 0) serveAtThePrompt();
            if ((ready[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) rl_callback_read_char();
        }
        if (inputEnded) {
            // Ctrl-D: the person's shell prompt comes on a fresh line.
            std::fputs("\n", rl_outstream);
            return false;
        }
        line = lineRead;
        // Completion leaves a blank after the word: the history keeps the line as meant.
        line.erase(line.find_last_not_of(" \t") + 1);
        const HIST_ENTRY* last =
            history_length > 0 ? history_get(history_base + history_length - 1) : nullptr;
        if (line.find_first_not_of(" \t") != std::string::npos &&
            (last == nullptr || line != last->line)) {
            add_history(line.c_str());
            ++added_;
        }
        return true;
    }

private:
    // What the stop did goes above the prompt; the line typed so far is kept.
    void serveAtThePrompt() {
        const std::string typed = rl_line_buffer != nullptr ? rl_line_buffer : "";
        rl_callback_handler_remove();
        std::fputs("\n", rl_outstream);
        std::fflush(rl_outstream);
        serveStopRequest();
        rl_callback_handler_install(Prompt, onLine);
        if (!typed.empty()) {
            // The prompt is drawn anew over the one the handler drew, with the line.
            rl_insert_text(typed.c_str());
            std::fputs("\r", rl_outstream);
            std::fflush(rl_outstream);
            rl_forced_update_display();
        }
    }

    // False when a signal ends the shell.
    bool takeSignals(CaughtSignals& signals) {
        char caught[16];
        const ssize_t count = ::read(signalRead_, caught, sizeof caught);
        for (ssize_t index = 0; index < count; ++index) {
            const int number = caught[index];
            if (number == SIGWINCH) {
                rl_resize_terminal();
            } else if (number == SIGINT) {
                // As in the person's own shell: the line is dropped, a fresh prompt follows.
                // Installing the handler anew empties the line and draws the prompt.
                rl_callback_handler_remove();
                std::fputs("^C\n", rl_outstream);
                rl_callback_handler_install(Prompt, onLine);
            } else {
                // SIGTERM, SIGHUP, SIGQUIT: the terminal as it was; the shell stops what it
                // started, then the signal ends it.
                rl_callback_handler_remove();
                std::fputs("\n", rl_outstream);
                signals.giveBack();
                endingSignal_ = number;
                return false;
            }
        }
        return true;
    }

    ShellCompleter completer_;
    std::string historyFile_;
    int signalRead_ = -1;
    int added_ = 0;
};

}  // namespace

std::unique_ptr<ShellInput> openLineEditor(ShellCompleter completer, const std::string& historyFile,
                                           std::ostream& results) {
    return std::make_unique<LineEditor>(std::move(completer), historyFile, results);
}

#else

std::unique_ptr<ShellInput> openLineEditor(ShellCompleter, const std::string&, std::ostream&) {
    return nullptr;
}

#endif

}  // namespace tolvane::cli
