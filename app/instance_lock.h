// The single-instance guard: an exclusive flock on Tavren_Search.lock, held for the life of the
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
    explicit InstanceLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

// $XDG_RUNTIME_DIR/Tavren_Search.lock; without a runtime folder, the temp folder with the user
// id in the name.
std::filesystem::path DefaultInstanceLockPath();

}  // namespace kestrova
