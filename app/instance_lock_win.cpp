// The single-instance guard on Windows: a named mutex in the session's Local\ namespace, so a
// second instance of the same user in the same session sees it. The system drops the mutex
// with the last handle, when the process ends however it ends.
#include <windows.h>

#include <memory>
#include <string>
#include <utility>

#include "app/instance_lock.h"

namespace kestrova {
namespace {

// Local\ plus the path with its backslashes turned to slashes: a kernel object name may hold
// no backslash past its namespace.
std::wstring MutexName(const std::filesystem::path& path) {
    std::wstring name = path.wstring();
    for (wchar_t& c : name) {
        if (c == L'\\')
            c = L'/';
    }
    return L"Local\\" + name;
}

}  // namespace

struct InstanceLock::Handle {
    explicit Handle(HANDLE handle) : mutex(handle) {}
    ~Handle() { CloseHandle(mutex); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    HANDLE mutex;
};

InstanceLock::InstanceLock(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
InstanceLock::InstanceLock(InstanceLock&& other) noexcept = default;
InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept = default;
InstanceLock::~InstanceLock() = default;

std::optional<InstanceLock> InstanceLock::TryAcquire(const std::filesystem::path& path) {
    const std::wstring name = MutexName(path);
    if (name.size() >= MAX_PATH)
        return std::nullopt;
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name.c_str());
    if (mutex == nullptr)
        return std::nullopt;  // the name belongs to another kind of object, or no rights
    auto handle = std::make_unique<Handle>(mutex);
    if (GetLastError() == ERROR_ALREADY_EXISTS)
        return std::nullopt;  // another instance holds it; `handle` closes ours
    return InstanceLock(std::move(handle));
}

// A named mutex lives only while a process has it open: one that opens is held by someone.
bool LockHeldElsewhere(const std::filesystem::path& path) {
    const std::wstring name = MutexName(path);
    if (name.size() >= MAX_PATH)
        return false;
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, name.c_str());
    if (mutex == nullptr)
        return GetLastError() == ERROR_ACCESS_DENIED;  // there, but another user's to open
    CloseHandle(mutex);
    return true;
}

// A name, not a file: the mutex Local\kestrova.lock.
std::filesystem::path DefaultInstanceLockPath() {
    return "kestrova.lock";
}

}  // namespace kestrova
