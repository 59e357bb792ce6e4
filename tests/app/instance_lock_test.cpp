// One instance per session: the lock in-process, and the built program started twice.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/instance_lock.h"

extern char** environ;

namespace kestrova {
namespace {

namespace fs = std::filesystem;

class PrivateFolder {
  public:
    PrivateFolder() {
        std::string pattern = (fs::temp_directory_path() / "kestrova-app-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~PrivateFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    const fs::path& Path() const { return path_; }

  private:
    fs::path path_;
};

TEST(InstanceLockTest, SecondHolderIsRefusedUntilTheFirstLetsGo) {
    PrivateFolder folder;
    const fs::path lockPath = folder.Path() / "Tavren_Search.lock";
    {
        auto first = InstanceLock::TryAcquire(lockPath);
        ASSERT_TRUE(first.has_value());
        EXPECT_FALSE(InstanceLock::TryAcquire(lockPath).has_value());
        auto moved = std::move(*first);
        EXPECT_FALSE(InstanceLock::TryAcquire(lockPath).has_value());
    }
    EXPECT_TRUE(InstanceLock::TryAcquire(lockPath).has_value());
}

TEST(InstanceLockTest, AnUnusablePathIsARefusal) {
    PrivateFolder folder;
    EXPECT_FALSE(InstanceLock::TryAcquire(folder.Path() / "missing" / "x.lock").has_value());
    fs::create_symlink(folder.Path() / "elsewhere", folder.Path() / "link.lock");
    EXPECT_FALSE(InstanceLock::TryAcquire(folder.Path() / "link.lock").has_value());
}

TEST(InstanceLockTest, DefaultPathFollowsTheRuntimeFolder) {
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedValue = saved != nullptr ? saved : "";
    ::setenv("XDG_RUNTIME_DIR", "/run/user/4242", 1);
    EXPECT_EQ(DefaultInstanceLockPath(), fs::path("/run/user/4242/Tavren_Search.lock"));
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(
        DefaultInstanceLockPath(),
        fs::temp_directory_path() / ("Tavren_Search-" + std::to_string(::getuid()) + ".lock"));
    if (saved != nullptr) {
        ::setenv("XDG_RUNTIME_DIR", savedValue.c_str(), 1);
    }
}

// The built program on the offscreen platform, with its own runtime folder.
class Program {
  public:
    explicit Program(const fs::path& runtimeDir) {
        std::vector<std::string> environment = {"QT_QPA_PLATFORM=offscreen",
                                                "XDG_RUNTIME_DIR=" + runtimeDir.string(),
                                                "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent"};
        for (char** variable = environ; *variable != nullptr; ++variable) {
            const std::string entry = *variable;
            if (!entry.starts_with("QT_QPA_PLATFORM=") && !entry.starts_with("XDG_RUNTIME_DIR=") &&
                !entry.starts_with("DBUS_SESSION_BUS_ADDRESS=")) {
                environment.push_back(entry);
            }
        }
        std::vector<char*> envp;
        for (std::string& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);
        std::string program = KESTROVA_PROGRAM;
        std::vector<char*> argv = {program.data(), nullptr};
        if (::posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) !=
            0) {
            pid_ = -1;
        }
    }
    ~Program() {
        if (pid_ > 0) {
            Kill(SIGKILL);
        }
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Started() const { return pid_ > 0; }

    // The exit code, or nothing while it still runs after `patience`.
    std::optional<int> ExitCode(std::chrono::milliseconds patience) {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        do {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (std::chrono::steady_clock::now() < deadline);
        return std::nullopt;
    }

    void Kill(int signal) {
        ::kill(pid_, signal);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
};

// The window is up once the program has taken the lock and stayed alive for a moment.
constexpr std::chrono::milliseconds kSettle{1500};
constexpr std::chrono::milliseconds kPatience{20000};

TEST(ProgramTest, SecondStartEndsAtOnceWithCodeOneAndTheFirstRunsOn) {
    PrivateFolder runtime;
    Program first(runtime.Path());
    ASSERT_TRUE(first.Started());
    ASSERT_FALSE(first.ExitCode(kSettle).has_value());

    Program second(runtime.Path());
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(second.ExitCode(kPatience), 1);
    EXPECT_FALSE(first.ExitCode(std::chrono::milliseconds(200)).has_value());
}

TEST(ProgramTest, StartsAgainAfterTheFirstEndedOrWasKilled) {
    PrivateFolder runtime;
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal);
        Program first(runtime.Path());
        ASSERT_FALSE(first.ExitCode(kSettle).has_value());
        first.Kill(signal);

        Program next(runtime.Path());
        EXPECT_FALSE(next.ExitCode(kSettle).has_value());
    }
}

}  // namespace
}  // namespace kestrova
