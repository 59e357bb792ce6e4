// One instance per session: the lock in-process, and the built program started twice.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/instance_lock.h"
#include "tests/support/child_process.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_folder.h"

namespace kestrova::test {
namespace {

namespace fs = std::filesystem;

TEST(InstanceLockTest, SecondHolderIsRefusedUntilTheFirstLetsGo) {
    TempFolder folder;
    const fs::path lockPath = folder.Path() / "kestrova.lock";
    {
        auto first = InstanceLock::TryAcquire(lockPath);
        ASSERT_TRUE(first.has_value());
        // The rival attempt comes from the same process, so the lock must exclude a second open of
        // the file; a per-process lock, such as fcntl's classic record lock, would let it through.
        EXPECT_FALSE(InstanceLock::TryAcquire(lockPath).has_value());
        // Moving has to hand the lock over, not drop it: the next attempt must still fail while
        // `moved` lives. Both objects end with this block, and only then is the path free for the
        // last check.
        auto moved = std::move(*first);
        EXPECT_FALSE(InstanceLock::TryAcquire(lockPath).has_value());
    }
    EXPECT_TRUE(InstanceLock::TryAcquire(lockPath).has_value());
}

TEST(InstanceLockTest, AnUnusablePathIsARefusal) {
    TempFolder folder;
    EXPECT_FALSE(InstanceLock::TryAcquire(folder.Path() / "missing" / "x.lock").has_value());
    // The link's target does not exist, so an open that followed the link could create it and
    // succeed; the refusal shows that a link in the lock file's place is not followed.
    fs::create_symlink(folder.Path() / "elsewhere", folder.Path() / "link.lock");
    EXPECT_FALSE(InstanceLock::TryAcquire(folder.Path() / "link.lock").has_value());
}

// A lock anyone else could have planted and hold is never taken, nor counted as held: its folder
// must be the user's own, that no one else can write into, and no link.
TEST(InstanceLockTest, ALockOutsideAPrivateFolderOfTheUsersIsRefused) {
    TempFolder folder;
    fs::create_directory(folder / "shared");
    // Set apart from the creation because the umask trims the mode of a new folder, while
    // fs::permissions sets the bits exactly.
    fs::permissions(folder / "shared", fs::perms::all);
    fs::create_directory(folder / "group-writable");
    fs::permissions(folder / "group-writable", fs::perms::owner_all | fs::perms::group_write);
    fs::create_directory(folder / "private");
    fs::permissions(folder / "private", fs::perms::owner_all);
    fs::create_directory_symlink(folder / "private", folder / "link");
    std::vector<fs::path> refused = {folder / "shared", folder / "group-writable", folder / "link"};
    if (::geteuid() == 0) {
        fs::create_directory(folder / "someone-elses");
        fs::permissions(folder / "someone-elses", fs::perms::owner_all);
        ASSERT_EQ(::chown((folder / "someone-elses").c_str(), 4242, 4242), 0);
        refused.push_back(folder / "someone-elses");
    }
    for (const fs::path& place : refused) {
        const fs::path lockPath = place / "kestrova.lock";
        EXPECT_FALSE(InstanceLock::TryAcquire(lockPath).has_value()) << place;
        // Held by someone else: still nobody's lock for us.
        const int planted = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        ASSERT_GE(planted, 0) << place;
        // flock belongs to the open file description, so this descriptor can play the foreign
        // holder within one process. LOCK_NB makes a clash fail at once instead of hanging the
        // test.
        ASSERT_EQ(::flock(planted, LOCK_EX | LOCK_NB), 0) << place;
        EXPECT_FALSE(LockHeldElsewhere(lockPath)) << place;
        ::close(planted);
    }
    // The loop has left a lock file here by way of `link`, but closing its descriptor freed the
    // lock. The same folder, refused through the link, is accepted by its own path.
    EXPECT_TRUE(InstanceLock::TryAcquire(folder / "private" / "kestrova.lock").has_value());
}

// Sets XDG_RUNTIME_DIR (or unsets it, for nothing) for the life of the object.
class RuntimeDirSetting {
  public:
    // Tells two cases apart: nothing removes the variable, while an empty path sets it to an empty
    // string.
    explicit RuntimeDirSetting(const std::optional<fs::path>& folder) {
        const char* saved = std::getenv("XDG_RUNTIME_DIR");
        if (saved != nullptr) {
            // Copied, since the setenv or unsetenv below may invalidate the pointer that getenv
            // returned.
            saved_ = saved;
        }
        if (folder) {
            ::setenv("XDG_RUNTIME_DIR", folder->c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
    }
    ~RuntimeDirSetting() {
        if (saved_) {
            ::setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
        } else {
            ::unsetenv("XDG_RUNTIME_DIR");
        }
    }
    RuntimeDirSetting(const RuntimeDirSetting&) = delete;
    RuntimeDirSetting& operator=(const RuntimeDirSetting&) = delete;

  private:
    std::optional<std::string> saved_;
};

// kestrova.lock in the user's own private folder under the temp folder.
fs::path FallbackLock(const fs::path& tempFolder) {
    // With uid 1000 and /tmp this gives /tmp/kestrova-1000/kestrova.lock. Built here by hand, so
    // the tests compare the program's choice with an independent value.
    return tempFolder / ("kestrova-" + std::to_string(::getuid())) / "kestrova.lock";
}

TEST(InstanceLockTest, DefaultPathFollowsAUsableRuntimeFolderAndFallsBackToTheTempFolder) {
    TempFolder runtime;
    TempFolder temp;
    const ScopedEnv tempHome("TMPDIR", temp.Path().string());
    const fs::path fallback = FallbackLock(temp.Path());
    {
        const RuntimeDirSetting setting(runtime.Path());
        EXPECT_EQ(DefaultInstanceLockPath(), runtime.Path() / "kestrova.lock");
    }
    WriteFileBytes(runtime / "a-file", "x");
    fs::create_directory(runtime / "someone-elses");
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown((runtime / "someone-elses").c_str(), 4242, 4242), 0);
    }
    fs::create_directory(runtime / "read-only");
    fs::permissions(runtime / "read-only", fs::perms::owner_read | fs::perms::owner_exec);
    fs::create_directory(runtime / "shared");
    fs::permissions(runtime / "shared", fs::perms::all);
    struct Case {
        const char* name;
        std::optional<fs::path> folder;
        bool applies;  // root owns and writes everything: some cases need an ordinary user
    } cases[] = {
        {"unset", std::nullopt, true},
        {"empty", fs::path(), true},
        {"missing", runtime / "missing", true},
        {"not a folder", runtime / "a-file", true},
        {"not the user's", runtime / "someone-elses", root},
        {"not writable", runtime / "read-only", !root},
        {"others may write", runtime / "shared", true},
    };
    for (const Case& c : cases) {
        // Root skips the read-only case, as permission bits do not stop root from writing. An
        // ordinary user skips the someone-elses case, as the chown was not made and that folder is
        // the user's own.
        if (!c.applies) {
            continue;
        }
        const RuntimeDirSetting setting(c.folder);
        // Asking for the path already creates the fallback folder: no lock is taken in this test,
        // yet the folder's mode is checked at the end.
        EXPECT_EQ(DefaultInstanceLockPath(), fallback) << c.name;
    }
    // The fallback's folder is made for the user alone.
    EXPECT_EQ(fs::symlink_status(fallback.parent_path()).permissions(), fs::perms::owner_all);
}

TEST(InstanceLockTest, OnlyALockThatIsTakenCountsAsHeldElsewhere) {
    TempFolder folder;
    const fs::path lockPath = folder / "kestrova.lock";
    EXPECT_FALSE(LockHeldElsewhere(lockPath));  // no file yet
    {
        auto held = InstanceLock::TryAcquire(lockPath);
        ASSERT_TRUE(held.has_value());
        // The holder is this same process: a lock counts as held elsewhere whenever another open
        // holds it, not only when another process does.
        EXPECT_TRUE(LockHeldElsewhere(lockPath));
    }
    EXPECT_FALSE(LockHeldElsewhere(lockPath));
    EXPECT_FALSE(LockHeldElsewhere(folder / "missing" / "kestrova.lock"));
}

// The built program on the offscreen platform, with its own runtime and temp folders.
class Program {
  public:
    // Both output streams go to `log`, so one file holds whatever the program prints. The bus
    // address names a socket that does not exist, which keeps the child off the real session bus.
    Program(const fs::path& runtimeDir, const fs::path& tempDir, const fs::path& log = {})
        : child_(KESTROVA_PROGRAM, {},
                 {{"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtimeDir.string(),
                   "TMPDIR=" + tempDir.string(), "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent"},
                  log,
                  log}) {}

    bool Started() const { return child_.Started(); }
    // An empty result means the program was still running when `patience` ran out; the tests take
    // that as the sign that it started and stayed.
    std::optional<int> ExitCode(std::chrono::milliseconds patience) {
        return child_.WaitFor(patience);
    }
    void Kill(int signal) { child_.Kill(signal); }

  private:
    ChildProcess child_;
};

// The window is up once the program has taken the lock and stayed alive for a moment.
constexpr std::chrono::milliseconds kSettle{1500};
constexpr std::chrono::milliseconds kPatience{20000};

TEST(ProgramTest, SecondStartEndsAtOnceWithCodeOneAndTheFirstRunsOn) {
    TempFolder runtime;
    Program first(runtime.Path(), runtime.Path());
    ASSERT_TRUE(first.Started());
    // The wait also sets the order: without it the second program could reach the lock before the
    // first and win it.
    ASSERT_FALSE(first.ExitCode(kSettle).has_value());

    Program second(runtime.Path(), runtime.Path());
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(second.ExitCode(kPatience), 1);
    EXPECT_FALSE(first.ExitCode(std::chrono::milliseconds(200)).has_value());
}

TEST(ProgramTest, StartsAgainAfterTheFirstEndedOrWasKilled) {
    TempFolder runtime;
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal);
        Program first(runtime.Path(), runtime.Path());
        ASSERT_FALSE(first.ExitCode(kSettle).has_value());
        // SIGKILL leaves the program no chance to clean up, so that round passes only if a lock
        // file left on disk does not by itself count as a held lock.
        first.Kill(signal);

        Program next(runtime.Path(), runtime.Path());
        EXPECT_FALSE(next.ExitCode(kSettle).has_value());
    }
}

TEST(ProgramTest, AnUnusableRuntimeFolderFallsBackToTheTempFolder) {
    TempFolder folder;
    WriteFileBytes(folder / "not-a-folder", "x");
    fs::create_directory(folder / "tmp");
    Program first(folder / "not-a-folder", folder / "tmp");
    ASSERT_FALSE(first.ExitCode(kSettle).has_value());
    EXPECT_TRUE(fs::exists(FallbackLock(folder / "tmp")));

    // The fallback lock still keeps a second instance out.
    Program second(folder / "missing", folder / "tmp");
    // The two programs get different unusable runtime folders, a plain file and a missing path,
    // but the same TMPDIR; exit code 1 shows that both arrived at the same lock.
    EXPECT_EQ(second.ExitCode(kPatience), 1);
    EXPECT_FALSE(first.ExitCode(std::chrono::milliseconds(200)).has_value());
}

// Where the fallback lock's folder would be, another user (or a link) planted one and holds a
// lock in it: the window starts all the same, without the lock, and says so.
TEST(ProgramTest, StartsAndSaysSoWhenNoLockCanBeCreatedAnywhere) {
    struct Case {
        const char* name;
        bool applies;  // only root can give a folder to another user
        std::function<void(const fs::path& lockFolder)> plant;
    } cases[] = {
        {"a link", true,
         [](const fs::path& lockFolder) {
             fs::create_directory(lockFolder.parent_path() / "elsewhere");
             fs::create_directory_symlink(lockFolder.parent_path() / "elsewhere", lockFolder);
         }},
        {"a folder others may write", true,
         [](const fs::path& lockFolder) {
             fs::create_directory(lockFolder);
             fs::permissions(lockFolder, fs::perms::all);
         }},
        {"another user's folder", ::geteuid() == 0,
         [](const fs::path& lockFolder) {
             fs::create_directory(lockFolder);
             ASSERT_EQ(::chown(lockFolder.c_str(), 4242, 4242), 0);
         }},
    };
    for (const Case& c : cases) {
        if (!c.applies) {
            continue;
        }
        TempFolder folder;
        WriteFileBytes(folder / "not-a-folder", "x");
        fs::create_directory(folder / "tmp");
        const fs::path lockPath = FallbackLock(folder / "tmp");
        c.plant(lockPath.parent_path());
        const int planted = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        ASSERT_GE(planted, 0) << c.name;
        // Were the planted folder accepted, the program would meet this held lock and end with
        // code 1 like any second instance. Still running after kSettle shows that the folder was
        // refused and the lock in it ignored.
        ASSERT_EQ(::flock(planted, LOCK_EX | LOCK_NB), 0) << c.name;
        Program program(folder / "not-a-folder", folder / "tmp", folder / "log");
        EXPECT_FALSE(program.ExitCode(kSettle).has_value()) << c.name;
        program.Kill(SIGTERM);
        EXPECT_NE(ReadFileBytes(folder / "log").find("cannot create the single-instance lock"),
                  std::string::npos)
            << c.name << ": " << ReadFileBytes(folder / "log");
        ::close(planted);
    }
}

}  // namespace
}  // namespace kestrova::test
