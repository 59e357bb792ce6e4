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

std::optional<InstanceLock> InstanceLock::TryAcquire(const std::filesystem::path& path) {
    // O_NOFOLLOW: in a shared temp folder a planted symlink must not redirect the lock file.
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
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        return false;
    }
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

namespace {

// A runtime folder that is really this user's: a folder, owned by the user, writable.
bool UsableRuntimeFolder(const char* folder) {
    if (folder == nullptr || *folder == '\0') {
        return false;
    }
    struct stat status {};
    return ::stat(folder, &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::getuid() &&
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
    return tempDir / ("kestrova-" + std::to_string(::getuid()) + ".lock");
}

}  // namespace kestrova
