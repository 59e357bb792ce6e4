// Windows backend: progress on the taskbar button through the shell's ITaskbarList3.
// COM is initialised apartment-threaded on the UI thread before the first call.
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0601  // ITaskbarList3 arrived with Windows 7
#endif
#include "taskbar/taskbar_progress.h"

#include <objbase.h>
#include <shobjidl.h>
#include <windows.h>

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>

namespace kestrova {
namespace {

constexpr std::array<TBPFLAG, 5> kStateFlags{
    TBPF_NOPROGRESS,     // TaskbarState::None
    TBPF_INDETERMINATE,  // TaskbarState::Indeterminate
    TBPF_NORMAL,         // TaskbarState::Normal
    TBPF_ERROR,          // TaskbarState::Error
    TBPF_PAUSED,         // TaskbarState::Paused
};

struct ComRelease {
    void operator()(IUnknown* object) const { object->Release(); }
};
template <typename Interface>
using ComPtr = std::unique_ptr<Interface, ComRelease>;

// The one taskbar interface of the process. At the end of the process it is released only while
// COM still runs on this thread; once COM has shut down the reference is simply abandoned.
class CachedTaskbar {
  public:
    ~CachedTaskbar() {
        APTTYPE type{};
        APTTYPEQUALIFIER qualifier{};
        if (taskbar_ && CoGetApartmentType(&type, &qualifier) != S_OK) {
            static_cast<void>(taskbar_.release());
        }
    }
    ITaskbarList3* get() const { return taskbar_.get(); }
    DWORD ownerThread() const { return ownerThread_; }
    void hold(ComPtr<ITaskbarList3> taskbar) {
        taskbar_ = std::move(taskbar);
        ownerThread_ = GetCurrentThreadId();
    }

  private:
    ComPtr<ITaskbarList3> taskbar_;
    DWORD ownerThread_ = 0;
};
CachedTaskbar cached;

// The interface lives in the UI thread's apartment: any other thread gets nothing.
ITaskbarList3* UsableTaskbar() {
    return cached.get() != nullptr && cached.ownerThread() == GetCurrentThreadId() ? cached.get()
                                                                                   : nullptr;
}

ComPtr<ITaskbarList3> CreateTaskbar() {
    IUnknown* created = nullptr;
    if (CoCreateInstance(CLSID_TaskbarList, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                         IID_IUnknown, reinterpret_cast<void**>(&created)) != S_OK ||
        created == nullptr) {
        return nullptr;
    }
    const ComPtr<IUnknown> base(created);
    ITaskbarList3* taskbar = nullptr;
    if (base->QueryInterface(IID_ITaskbarList3, reinterpret_cast<void**>(&taskbar)) != S_OK ||
        taskbar == nullptr) {
        return nullptr;
    }
    ComPtr<ITaskbarList3> owned(taskbar);
    if (owned->HrInit() != S_OK) {
        return nullptr;
    }
    return owned;
}

// The window that owns the taskbar button: this process's visible top-level window without an
// owner. Looked up on each call, as the window may be created after the interface.
BOOL CALLBACK TakeButtonOwner(HWND window, LPARAM found) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    const bool toolWindow = (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0;
    if (process == GetCurrentProcessId() && IsWindowVisible(window) &&
        GetWindow(window, GW_OWNER) == nullptr && !toolWindow) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

HWND ButtonOwner() {
    HWND found = nullptr;
    EnumWindows(TakeButtonOwner, reinterpret_cast<LPARAM>(&found));
    return found;
}

// Holds the process's one interface; true while it is usable from this thread.
bool CreateOnce() {
    if (cached.get() != nullptr) {
        return UsableTaskbar() != nullptr;
    }
    ComPtr<ITaskbarList3> taskbar = CreateTaskbar();
    if (!taskbar) {
        return false;
    }
    cached.hold(std::move(taskbar));
    return true;
}

}  // namespace

TaskbarProgress::TaskbarProgress() : available_(CreateOnce()) {}

bool TaskbarProgress::SetState(TaskbarState state) const {
    ITaskbarList3* taskbar = UsableTaskbar();
    if (taskbar == nullptr) {
        return false;
    }
    const auto index = static_cast<std::size_t>(state);
    const TBPFLAG flag = index < kStateFlags.size() ? kStateFlags[index] : TBPF_NOPROGRESS;
    return taskbar->SetProgressState(ButtonOwner(), flag) == S_OK;
}

bool TaskbarProgress::SetValue(std::int64_t completed, std::int64_t total) const {
    ITaskbarList3* taskbar = UsableTaskbar();
    if (taskbar == nullptr) {
        return false;
    }
    // Passed on as they come: the shell draws completed above total as a full bar.
    return taskbar->SetProgressValue(ButtonOwner(), static_cast<ULONGLONG>(completed),
                                     static_cast<ULONGLONG>(total)) == S_OK;
}

bool TaskbarProgress::SetToolTip(const std::string& textUtf8) const {
    ITaskbarList3* taskbar = UsableTaskbar();
    if (taskbar == nullptr) {
        return false;
    }
    const int length = MultiByteToWideChar(CP_UTF8, 0, textUtf8.data(),
                                           static_cast<int>(textUtf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, textUtf8.data(), static_cast<int>(textUtf8.size()), text.data(),
                        length);
    // No text gives the button back its default tooltip, the window's title.
    return taskbar->SetThumbnailTooltip(ButtonOwner(), text.empty() ? nullptr : text.c_str()) ==
           S_OK;
}

}  // namespace kestrova
