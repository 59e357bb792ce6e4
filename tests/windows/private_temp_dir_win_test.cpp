// kestrova-fetch's Windows seams: the private temp folder (made fresh under the user's temp
// folder, gone with the object, the folders of ended runs removed by a later run) and the
// terminal width.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli/terminal.h"
#include "common/private_temp_dir.h"

namespace kestrova::test {
namespace {

namespace fs = std::filesystem;

// The id of a process that has ended: lock_probe run once to its end.
DWORD EndedProcessId() {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const fs::path probe = fs::path(self).parent_path() / L"lock_probe.exe";
    // The lock name "x" only satisfies the probe's argument count; its exit code is not looked at.
    std::wstring commandLine = L"\"" + probe.wstring() + L"\" x";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // 0 reports the failure to start, since no created process gets that id; the caller asserts on
    // it.
    if (!CreateProcessW(probe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &startup, &process))
        return 0;
    // The id is of use only once the process has ended, so the wait comes before it is handed out.
    WaitForSingleObject(process.hProcess, 30'000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return process.dwProcessId;
}

TEST(PrivateTempDirWinTest, FreshFolderUnderTheUserTempFolderGoneWithTheObject) {
    fs::path made;
    {
        PrivateTempDir dir("kestrova-fetch");
        ASSERT_TRUE(dir.Path().has_value());
        made = *dir.Path();
        EXPECT_TRUE(fs::is_directory(made));
        // Equal only when the folder lies directly in the temp folder, with no level in between.
        EXPECT_EQ(fs::temp_directory_path() / made.filename(), made);
        // Two objects with one prefix in one process must not share a folder, so the process id
        // alone cannot make the name.
        PrivateTempDir other("kestrova-fetch");
        ASSERT_TRUE(other.Path().has_value());
        EXPECT_NE(*other.Path(), made);
        // With a file inside, the folder can only go if its contents are removed first. The file
        // is closed before the block ends because Windows would refuse to delete it while open.
        std::FILE* file = _wfopen((made / L"tmp.dat").c_str(), L"wb");
        ASSERT_NE(file, nullptr);
        std::fclose(file);
    }
    EXPECT_FALSE(fs::exists(made));
}

TEST(PrivateTempDirWinTest, LeftoversOfEndedRunsAreRemovedOthersKept) {
    const DWORD ended = EndedProcessId();
    ASSERT_NE(ended, 0u);
    const fs::path temp = fs::temp_directory_path();
    // Folder names are the prefix, a process id and a number: for an ended process 1234 this is
    // kestrova-fetch-1234-1.
    const fs::path leftover = temp / (L"kestrova-fetch-" + std::to_wstring(ended) + L"-1");
    const fs::path ours =
        temp / (L"kestrova-fetch-" + std::to_wstring(GetCurrentProcessId()) + L"-1");
    // Has the prefix but no process id after it, so it cannot be tied to a run and must stay.
    const fs::path unrelated = temp / L"kestrova-fetch-notes";
    const fs::path windowRun = temp / (L"kestrova-" + std::to_wstring(ended) + L"-1");
    // The inner folder makes each one non-empty, so a plain directory removal would not be enough.
    for (const fs::path& folder : {leftover, ours, unrelated, windowRun}) {
        fs::create_directories(folder / L"inner");
    }
    RemoveFoldersOfEndedRuns(temp, "kestrova-fetch");
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_TRUE(fs::exists(ours));
    EXPECT_TRUE(fs::exists(unrelated));
    EXPECT_TRUE(fs::exists(windowRun));  // another program's
    RemoveFoldersOfEndedRuns(temp, "kestrova");
    EXPECT_FALSE(fs::exists(windowRun));
    // These two outlive the calls under test by design, so the test clears them itself.
    fs::remove_all(ours);
    fs::remove_all(unrelated);
}

TEST(TerminalWinTest, AFileIsNoConsole) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(TerminalColumns(file), 0);
    std::fclose(file);
}

}  // namespace
}  // namespace kestrova::test
