// The named-mutex instance lock: refused while held in this process or another one.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/instance_lock.h"

namespace kestrova::test {
namespace {

namespace fs = std::filesystem;

// Runs lock_probe.exe (beside this program) for `name`: its exit code, or -1.
int ProbeInOtherProcess(const std::wstring& name) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const fs::path probe = fs::path(self).parent_path() / L"lock_probe.exe";
    // Both parts are quoted so that a space in the path or the name does not split them: the probe
    // exits with 2 unless it gets exactly one argument.
    std::wstring commandLine = L"\"" + probe.wstring() + L"\" \"" + name + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // CreateProcessW may write into the command line it is given, hence data() of a local string
    // and not a constant.
    if (!CreateProcessW(probe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process))
        return -1;
    // A probe still running after 30 seconds gives STILL_ACTIVE (259) as its code, which is
    // neither 0 nor 1, so the test fails instead of hanging.
    WaitForSingleObject(process.hProcess, 30'000);
    DWORD code = static_cast<DWORD>(-1);
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

TEST(InstanceLockWinTest, SecondHolderIsRefusedUntilTheFirstLetsGo) {
    const fs::path name = L"kestrova-test-\u4FDD\u967A.lock";  // a non-ASCII name works too
    {
        auto first = InstanceLock::TryAcquire(name);
        ASSERT_TRUE(first.has_value());
        EXPECT_FALSE(InstanceLock::TryAcquire(name).has_value());
        // The move must hand the lock on without a gap: the name stays refused although `first` is
        // now only a moved-from shell.
        auto moved = std::move(*first);
        EXPECT_FALSE(InstanceLock::TryAcquire(name).has_value());
        EXPECT_TRUE(InstanceLock::TryAcquire(L"kestrova-test-other.lock").has_value());
    }
    EXPECT_TRUE(InstanceLock::TryAcquire(name).has_value());
}

TEST(InstanceLockWinTest, AnotherProcessOfTheSessionIsRefused) {
    // A mutex name may not hold backslashes beyond a namespace prefix, so a whole path tries a
    // name that cannot be used as it stands.
    const std::wstring name = L"C:\\Users\\someone\\kestrova-test-cross.lock";
    EXPECT_EQ(ProbeInOtherProcess(name), 0);  // free: the probe takes and drops it
    EXPECT_FALSE(LockHeldElsewhere(name));
    {
        auto held = InstanceLock::TryAcquire(name);
        ASSERT_TRUE(held.has_value());
        EXPECT_EQ(ProbeInOtherProcess(name), 1);
        // Held counts here even though the holder is this very process.
        EXPECT_TRUE(LockHeldElsewhere(name));
    }
    EXPECT_EQ(ProbeInOtherProcess(name), 0);
    EXPECT_FALSE(LockHeldElsewhere(name));
}

TEST(InstanceLockWinTest, DefaultLockIsNamedAfterTheProgram) {
    EXPECT_EQ(DefaultInstanceLockPath(), fs::path("kestrova.lock"));
}

}  // namespace
}  // namespace kestrova::test
