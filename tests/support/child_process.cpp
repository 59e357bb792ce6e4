/*
 * Starts a program with posix_spawn and collects its exit status. The constructor prepares
 * arguments, environment and output targets, and keeps the process id in pid_. A pid_ above zero
 * means a child that has not been collected yet; Wait and WaitFor set it to -1 once they have its
 * status, so a later Signal cannot reach a foreign process that was given the same id. The
 * destructor closes the pipe and then kills and collects a child that is left, so none outlives
 * its object.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <thread>

extern char** environ;

namespace kestrova::test {

namespace {

// An entry without an equals sign is its own name, since find then gives npos and substr takes the
// whole text.
std::string_view NameOf(std::string_view entry) {
    return entry.substr(0, entry.find('='));
}

// The replacements come first, followed by the inherited entries whose names they do not use.
// Whole names are compared: "PATH=/x" drops the inherited PATH but keeps PATHEXT.
std::vector<std::string> Environment(const std::vector<std::string>& replacements) {
    std::vector<std::string> environment = replacements;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string_view entry = *variable;
        bool replaced = false;
        for (const std::string& replacement : replacements) {
            replaced = replaced || NameOf(replacement) == NameOf(entry);
        }
        if (!replaced) {
            environment.emplace_back(entry);
        }
    }
    return environment;
}

// The pointers lead into the strings themselves, so texts must outlive the result and stay
// unchanged. The null pointer at the end is how posix_spawn finds the end of the list.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// As in a shell, an exit code is passed on and a death by signal gives 128 plus its number:
// SIGKILL, 9, gives 137.
int StatusOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The spawn's file actions, owned.
class FileActions {
  public:
    // The child carries out these actions in the order they are added. The pipe takes precedence
    // over both files, and a stream with no target stays the parent's.
    FileActions(const ChildOptions& options, int pipeWriteEnd) {
        posix_spawn_file_actions_init(&actions_);
        posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        if (pipeWriteEnd >= 0) {
            posix_spawn_file_actions_adddup2(&actions_, pipeWriteEnd, STDOUT_FILENO);
            posix_spawn_file_actions_adddup2(&actions_, pipeWriteEnd, STDERR_FILENO);
            return;
        }
        const int flags = O_WRONLY | O_CREAT | O_TRUNC;
        if (!options.stdoutFile.empty()) {
            posix_spawn_file_actions_addopen(&actions_, STDOUT_FILENO, options.stdoutFile.c_str(),
                                             flags, 0600);
        }
        // One file for both streams is opened once and shared. Opened twice, each stream would
        // have its own position and overwrite the other's text.
        if (!options.stderrFile.empty() && options.stderrFile == options.stdoutFile) {
            posix_spawn_file_actions_adddup2(&actions_, STDOUT_FILENO, STDERR_FILENO);
        } else if (!options.stderrFile.empty()) {
            posix_spawn_file_actions_addopen(&actions_, STDERR_FILENO, options.stderrFile.c_str(),
                                             flags, 0600);
        }
    }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    const posix_spawn_file_actions_t* get() const { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_{};
};

}  // namespace

ChildProcess::ChildProcess(const std::filesystem::path& program,
                           const std::vector<std::string>& arguments, const ChildOptions& options) {
    std::vector<std::string> argvText = {program.string()};
    argvText.insert(argvText.end(), arguments.begin(), arguments.end());
    std::vector<std::string> envText = Environment(options.environment);
    std::vector<char*> argv = Pointers(argvText);
    std::vector<char*> envp = Pointers(envText);
    int pipeEnds[2] = {-1, -1};
    // Close-on-exec keeps the pipe ends out of other programs started meanwhile; a write end held
    // there would keep the reader from seeing the end of the output. The copies made by dup2 do
    // not carry the flag, so the child keeps those.
    if (options.outputToPipe && ::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return;
    }
    const FileActions actions(options, pipeEnds[1]);
    if (posix_spawn(&pid_, argv[0], actions.get(), nullptr, argv.data(), envp.data()) != 0) {
        pid_ = -1;
    }
    // While the parent held a write end, reading the pipe would never reach its end.
    if (pipeEnds[1] >= 0) {
        ::close(pipeEnds[1]);  // the child holds its own copy
    }
    outputPipe_ = pipeEnds[0];
}

void ChildProcess::CloseOutputPipe() {
    if (outputPipe_ >= 0) {
        ::close(outputPipe_);
        outputPipe_ = -1;
    }
}

ChildProcess::~ChildProcess() {
    CloseOutputPipe();
    if (pid_ > 0) {
        Kill(SIGKILL);
    }
}

void ChildProcess::Signal(int signalNumber) const {
    if (pid_ > 0) {
        ::kill(pid_, signalNumber);
    }
}

// Blocks until the child ends. It gives -1 when there is no child or its status was already
// collected, and a wait interrupted by a signal is taken up again.
int ChildProcess::Wait() {
    if (pid_ <= 0) {
        return -1;
    }
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    pid_ = -1;
    return StatusOf(status);
}

// Gives nullopt when the child is still running at the deadline; it is then left alone and can be
// waited for again. The first check comes before the clock is looked at, so a patience of zero
// still finds a child that has ended. The sleep can carry the wait about 20 ms past the deadline.
std::optional<int> ChildProcess::WaitFor(std::chrono::milliseconds patience) {
    if (pid_ <= 0) {
        return -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + patience;
    do {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return StatusOf(status);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

// Waits without a limit, so the signal must be one that ends the child.
void ChildProcess::Kill(int signalNumber) {
    Signal(signalNumber);
    Wait();
}

int RunToEnd(const std::filesystem::path& program, const std::vector<std::string>& arguments,
             const ChildOptions& options) {
    ChildProcess child(program, arguments, options);
    if (!child.Started()) {
        throw std::runtime_error("cannot start " + program.string() + ": " + std::strerror(errno));
    }
    return child.Wait();
}

}  // namespace kestrova::test
