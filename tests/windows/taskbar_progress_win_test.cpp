// The taskbar's Windows backend against the shell's ITaskbarList3 (Wine's, here): reached from
// the thread that initialised COM, every state and value reaches it without an error while the
// program shows a window, and any other thread's call does nothing. Wine draws no progress on a
// taskbar button, so what the button shows is not seen here.
#include <objbase.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "taskbar/taskbar_progress.h"

namespace kestrova::test {
namespace {

// COM on this thread, single-threaded apartment, as a window's UI thread has it.
class ComApartment {
  public:
    ComApartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComApartment() {
        if (SUCCEEDED(result_))
            CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    bool Ready() const { return SUCCEEDED(result_); }

  private:
    HRESULT result_;
};

// A visible top-level window of this process: the one that owns its taskbar button.
class ShownWindow {
  public:
    ShownWindow() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"KestrovaTaskbarTest";
        RegisterClassW(&windowClass);
        window_ = CreateWindowExW(0, windowClass.lpszClassName, L"Kestrova", WS_OVERLAPPEDWINDOW, 0,
                                  0, 324, 288, nullptr, nullptr, windowClass.hInstance, nullptr);
        if (window_ != nullptr)
            ShowWindow(window_, SW_SHOWNORMAL);
    }
    ~ShownWindow() {
        if (window_ != nullptr)
            DestroyWindow(window_);
    }
    ShownWindow(const ShownWindow&) = delete;
    ShownWindow& operator=(const ShownWindow&) = delete;

    bool Shown() const { return window_ != nullptr && IsWindowVisible(window_); }

  private:
    HWND window_ = nullptr;
};

TEST(TaskbarProgressWinTest, StatesAndValuesReachTheShellOnlyFromTheUiThread) {
    const ComApartment com;
    ASSERT_TRUE(com.Ready());
    const ShownWindow window;
    ASSERT_TRUE(window.Shown());

    const TaskbarProgress taskbar;
    ASSERT_TRUE(taskbar.IsAvailable());
    for (const TaskbarState state :
         {TaskbarState::Normal, TaskbarState::Indeterminate, TaskbarState::Paused,
          TaskbarState::Error, TaskbarState::None, static_cast<TaskbarState>(9)}) {
        EXPECT_TRUE(taskbar.SetState(state)) << static_cast<int>(state);
    }
    EXPECT_TRUE(taskbar.SetValue(3, 7));
    EXPECT_TRUE(taskbar.SetValue(9, 7));  // past the end: the shell draws a full bar
    EXPECT_TRUE(taskbar.SetValue(0, 0));
    EXPECT_TRUE(TaskbarProgress().IsAvailable());  // the process's one interface, again

    bool available = true;
    bool stateSet = true;
    bool valueSet = true;
    std::thread([&] {
        const ComApartment workerCom;
        const TaskbarProgress fromWorker;
        available = fromWorker.IsAvailable();
        stateSet = fromWorker.SetState(TaskbarState::Normal);
        valueSet = fromWorker.SetValue(1, 2);
    }).join();
    EXPECT_FALSE(available);
    EXPECT_FALSE(stateSet);
    EXPECT_FALSE(valueSet);
}

}  // namespace
}  // namespace kestrova::test
