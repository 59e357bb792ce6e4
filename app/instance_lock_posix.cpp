// POSIX side of the single-instance guard: an exclusive flock on the lock file.
#include "app/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>

namespace kestrova {

struct InstanceLock::Handle {
    explicit Handle(int descriptor) : fd(descriptor) {}
    ~Handle() { ::close(fd); }  // closing the last descriptor releases the flock
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    int fd;
};

InstanceLock::InstanceLock(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
InstanceLock::InstanceLock(InstanceLock&& other) noexcept = default;
InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept = default;
InstanceLock::~InstanceLock() = default;

namespace {

// A folder of this user's that no one else can write into, looked at itself (never through a
// link): a lock in any other folder could have been planted there by someone else.
bool PrivateFolder(const std::filesystem::path& folder) {
    struct stat status {};
    return ::lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == ::getuid() && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

std::optional<InstanceLock> InstanceLock::TryAcquire(const std::filesystem::path& path) {
    if (!PrivateFolder(path.parent_path())) {
        return std::nullopt;
    }
    // O_NOFOLLOW: not even a link of our own may redirect the lock file.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return std::nullopt;
    }
    auto handle = std::make_unique<Handle>(fd);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        return std::nullopt;
    }
    return InstanceLock(std::move(handle));
}

bool LockHeldElsewhere(const std::filesystem::path& path) {
    if (!PrivateFolder(path.parent_path())) {
        return false;  // a lock someone else could have planted holds nothing for us
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

namespace {

// A runtime folder that is really this user's: private (see PrivateFolder), and writable.
bool UsableRuntimeFolder(const char* folder) {
    return folder != nullptr && *folder != '\0' && PrivateFolder(folder) &&
           ::access(folder, W_OK | X_OK) == 0;
}

}  // namespace

std::filesystem::path DefaultInstanceLockPath() {
    const char* runtimeDir = std::getenv("XDG_RUNTIME_DIR");
    if (UsableRuntimeFolder(runtimeDir)) {
        return std::filesystem::path(runtimeDir) / "kestrova.lock";
    }
    std::error_code error;
    std::filesystem::path tempDir = std::filesystem::temp_directory_path(error);
    if (error) {
        tempDir = "/tmp";
    }
    // A folder of the user's own in the shared temp folder, made private; one that is already
    // there is checked when the lock is taken.
    const std::filesystem::path folder = tempDir / ("kestrova-" + std::to_string(::getuid()));
    (void)::mkdir(folder.c_str(), 0700);
    return folder / "kestrova.lock";
}

}  // namespace kestrova
