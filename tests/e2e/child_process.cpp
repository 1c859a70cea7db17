/*
 * Starts a program with its three standard streams on pipes, gathers what it writes and reaps it.
 * The constructors hand over to spawn, which leaves pid_ at -1 when a step fails. From then on
 * output is read just while a caller waits: the await methods and finish run pump, which appends
 * to outputText_ and errorText_ and closes a pipe once it ends. reaped_ marks the process id as
 * spent, since the system may give it to another process after the wait.
 */
#include "tests/e2e/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace tolvane::e2e {

namespace {

// Both ends of a pipe, closed on every path.
struct Pipe {
    int ends[2] = {-1, -1};
    // Close-on-exec keeps these descriptors out of the child, where a stray write end of its own
    // input would keep it from ever seeing end of file. The copies made by dup2 stay open.
    bool open() { return ::pipe2(ends, O_CLOEXEC) == 0; }
    // Hands the descriptor to the caller: the slot becomes -1, so the destructor no longer closes
    // it.
    int take(int end) {
        const int fd = ends[end];
        ends[end] = -1;
        return fd;
    }
    ~Pipe() {
        for (int fd : ends) {
            if (fd >= 0) ::close(fd);
        }
    }
};

bool isUnset(const char* variable, const std::vector<std::string>& unset) {
    for (const std::string& name : unset) {
        // The '=' must follow at once: "DISPLAY" drops "DISPLAY=:0" but not "DISPLAYS=1". Equal
        // prefixes mean the index is within the string.
        if (std::strncmp(variable, name.c_str(), name.size()) == 0 && variable[name.size()] == '=')
            return true;
    }
    return false;
}

}  // namespace

ChildProcess::ChildProcess(std::vector<std::string> argv, const std::string& input,
                           const std::vector<std::string>& unset) {
    spawn(std::move(argv), input, unset, false);
}

ChildProcess::ChildProcess(std::vector<std::string> argv, KeepInputOpen,
                           const std::vector<std::string>& unset) {
    spawn(std::move(argv), "", unset, true);
}

void ChildProcess::spawn(std::vector<std::string> argv, const std::string& input,
                         const std::vector<std::string>& unset, bool keepInputOpen) {
    Pipe in;
    Pipe out;
    Pipe err;
    if (!in.open() || !out.open() || !err.open()) return;
    // Fits the pipe's buffer: written whole before the child starts.
    if (::write(in.ends[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
        return;
    if (keepInputOpen) input_ = in.take(1);
    else ::close(in.take(1));

    std::vector<char*> arguments;
    // These pointers lead into argv's strings, which must stay unchanged until the spawn returns.
    for (std::string& argument : argv) arguments.push_back(argument.data());
    arguments.push_back(nullptr);
    std::vector<char*> environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (!isUnset(*variable, unset)) environment.push_back(*variable);
    }
    environment.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.ends[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out.ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.ends[1], STDERR_FILENO);
    // The path is used as given, without a PATH search. A failed spawn may leave pid_ unspecified,
    // hence the reset that started() relies on.
    if (::posix_spawn(&pid_, arguments[0], &actions, nullptr, arguments.data(),
                      environment.data()) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The read ends outlive this call; the Pipe destructors then close the parent's copies of the
    // child's ends. Without that, reading would never reach end of file.
    output_ = out.take(0);
    error_ = err.take(0);
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    closeInput();
    if (output_ >= 0) ::close(output_);
    if (error_ >= 0) ::close(error_);
}

bool ChildProcess::sendInput(const std::string& text) {
    // A child that ended must fail the write, not end the test with SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);
    // A partial write counts as failure too.
    return input_ >= 0 &&
           ::write(input_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

void ChildProcess::closeInput() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
}

bool ChildProcess::pump(std::chrono::steady_clock::time_point deadline) {
    using namespace std::chrono;
    // poll skips a negative descriptor and leaves its revents at 0, so a pipe that has ended needs
    // no special case.
    pollfd pipes[2] = {{output_, POLLIN, 0}, {error_, POLLIN, 0}};
    if (output_ < 0 && error_ < 0) return false;
    const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
    // Past the deadline the timeout is 0: what is already there is still read, without waiting.
    const int ready = ::poll(pipes, 2, left > 0 ? static_cast<int>(left) : 0);
    if (ready < 0 && errno != EINTR) return false;
    std::string* texts[2] = {&outputText_, &errorText_};
    int* ends[2] = {&output_, &error_};
    for (int index = 0; index < 2; ++index) {
        if (pipes[index].fd < 0 || pipes[index].revents == 0) continue;
        char chunk[4096];
        const ssize_t got = ::read(pipes[index].fd, chunk, sizeof chunk);
        if (got > 0) {
            texts[index]->append(chunk, static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            ::close(*ends[index]);
            *ends[index] = -1;
        }
    }
    return output_ >= 0 || error_ >= 0;
}

bool ChildProcess::awaitIn(const std::string& buffer, const std::string& text,
                           std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    // The search covers all text since the start, so a match that arrived before this call counts
    // at once. buffer is one of the two members pump appends to, and both pipes are drained
    // meanwhile, so the child cannot block on the other one.
    while (buffer.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline || !pump(deadline)) break;
    }
    return buffer.find(text) != std::string::npos;
}

bool ChildProcess::awaitOutput(const std::string& text, std::chrono::milliseconds within) {
    return awaitIn(outputText_, text, within);
}

bool ChildProcess::awaitError(const std::string& text, std::chrono::milliseconds within) {
    return awaitIn(errorText_, text, within);
}

std::string ChildProcess::firstLine(std::chrono::milliseconds within) {
    if (!awaitOutput("\n", within)) return "";
    return outputText_.substr(0, outputText_.find('\n'));
}

ChildProcess::Ending ChildProcess::finish(std::chrono::milliseconds within) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + within;
    Ending ending;
    closeInput();
    int status = 0;
    while (pid_ > 0 && !reaped_) {
        // Slices of 20 ms let the loop notice the child's end soon even when it writes nothing.
        pump(std::min(deadline, steady_clock::now() + milliseconds(20)));
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            reaped_ = true;
            ending.exited = WIFEXITED(status);
            ending.exitCode = ending.exited ? WEXITSTATUS(status) : -1;
            ending.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        } else if (steady_clock::now() >= deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            // ending keeps its defaults here: exited false, exitCode -1 and signal 0, unlike a
            // child that died of a signal by itself.
            reaped_ = true;
        }
    }
    // What the child wrote before it ended is still in the pipes.
    while (pump(steady_clock::now() + milliseconds(200))) {
        // A process the child started may still hold the write ends, so the end of the pipes is
        // not awaited forever.
        if (steady_clock::now() >= deadline + milliseconds(200)) break;
    }
    ending.output = outputText_;
    ending.error = errorText_;
    return ending;
}

void ChildProcess::signal(int number) {
    // With pid_ at -1, kill would address every process the user may signal.
    if (pid_ > 0 && !reaped_) ::kill(pid_, number);
}

}  // namespace tolvane::e2e
