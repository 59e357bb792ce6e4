// The single-instance guard: an exclusive flock on kestrova.lock, held for the life of the
// object. The kernel drops it when the process ends, however it ends.
#pragma once

#include <filesystem>
#include <optional>

namespace kestrova {

class InstanceLock {
  public:
    // Nothing when the lock is held elsewhere or cannot be taken at all.
    static std::optional<InstanceLock> TryAcquire(const std::filesystem::path& path);

    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

  private:
#ifdef _WIN32
    explicit InstanceLock(void* mutex) : mutex_(mutex) {}
    void* mutex_ = nullptr;  // the named mutex's handle
#else
    explicit InstanceLock(int fd) : fd_(fd) {}
    int fd_ = -1;
#endif
};

// Whether another process holds the lock at `path` (it exists and cannot be taken). False when
// there is no lock file there, or none can be opened: then no instance can hold it either.
bool LockHeldElsewhere(const std::filesystem::path& path);

// $XDG_RUNTIME_DIR/kestrova.lock while that folder is usable (a folder of this user's that this
// user can write); otherwise the temp folder, with the user id in the name. On Windows the lock
// is a named mutex of the user's session, named after this path.
std::filesystem::path DefaultInstanceLockPath();

}  // namespace kestrova
