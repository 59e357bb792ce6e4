// The single-instance guard, held for the life of the object: an exclusive flock on
// kestrova.lock (instance_lock_posix.cpp), a named mutex on Windows (instance_lock_win.cpp).
// The system drops it when the process ends, however it ends.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

namespace kestrova {

class InstanceLock {
  public:
    // Nothing when the lock is held elsewhere or cannot be taken at all. On POSIX the lock's
    // folder must be the user's own, that no one else can write into (checked without
    // following a link): otherwise anyone could plant a lock there and hold it.
    static std::optional<InstanceLock> TryAcquire(const std::filesystem::path& path);

    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

  private:
    // The platform's handle on the lock, closed when it goes.
    struct Handle;
    explicit InstanceLock(std::unique_ptr<Handle> handle);

    std::unique_ptr<Handle> handle_;
};

// Whether another process holds the lock at `path` (it exists and cannot be taken). False when
// there is no lock file there, none can be opened, or its folder is not the user's own (as for
// TryAcquire): then no instance of ours can hold it either.
bool LockHeldElsewhere(const std::filesystem::path& path);

// $XDG_RUNTIME_DIR/kestrova.lock while that folder is usable (a folder of this user's that only
// this user can write); otherwise kestrova.lock in the folder kestrova-<uid> under the temp
// folder, which this call makes with mode 0700 when it is missing. On Windows the lock is a
// named mutex of the user's session, named after this path.
std::filesystem::path DefaultInstanceLockPath();

}  // namespace kestrova
