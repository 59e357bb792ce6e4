// A program started as a child process, with its own environment entries and its output in
// files. Killed (SIGKILL) and reaped if it still runs when the object goes.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::test {

struct ChildOptions {
    // "NAME=value" entries; each replaces the inherited variable of that name.
    std::vector<std::string> environment;
    // Where standard output and standard error go; empty: inherited. The same path for both
    // gives one interleaved log. Standard input is always /dev/null.
    std::filesystem::path stdoutFile;
    std::filesystem::path stderrFile;
    // Both streams into one pipe whose read end OutputPipe() gives (the files are then unused),
    // as `2>&1 | head -1` runs a program.
    bool outputToPipe = false;
};

class ChildProcess {
  public:
    ChildProcess(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                 const ChildOptions& options = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    void Signal(int signalNumber) const;
    // The exit status, 128 + the signal's number for a process a signal ended, -1 when it was
    // never started or has already been reaped.
    int Wait();
    // As Wait, or nothing while it still runs after `patience`.
    std::optional<int> WaitFor(std::chrono::milliseconds patience);
    // Sends `signalNumber` and reaps the process.
    void Kill(int signalNumber);

    // With outputToPipe: the read end, -1 once closed.
    int OutputPipe() const { return outputPipe_; }
    void CloseOutputPipe();

  private:
    pid_t pid_ = -1;
    int outputPipe_ = -1;
};

// Starts `program` and waits for its end; throws std::runtime_error when it cannot start.
int RunToEnd(const std::filesystem::path& program, const std::vector<std::string>& arguments,
             const ChildOptions& options = {});

}  // namespace kestrova::test
