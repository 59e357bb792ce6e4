// Windows side of the private temp folder: under the user's temp folder (GetTempPathW, whose
// access is the user's own), named kestrova-fetch-<process id>-<random>. CreateDirectoryW
// refuses a name that exists, so nothing planted there beforehand is ever used.
#include <windows.h>

#include <random>
#include <string>
#include <system_error>

#include "cli/private_temp_dir.h"

namespace kestrova {
namespace {

constexpr wchar_t kPrefix[] = L"kestrova-fetch-";

std::filesystem::path UserTempFolder() {
    wchar_t buffer[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    if (length == 0 || length > MAX_PATH)
        return {};
    return std::filesystem::path(std::wstring(buffer, length));
}

// The process id in a folder name made by this class; 0 when the name is not one.
DWORD ProcessIdOf(const std::wstring& name) {
    const std::wstring prefix = kPrefix;
    if (name.compare(0, prefix.size(), prefix) != 0)
        return 0;
    DWORD id = 0;
    std::size_t i = prefix.size();
    for (; i < name.size() && name[i] >= L'0' && name[i] <= L'9'; ++i)
        id = id * 10 + static_cast<DWORD>(name[i] - L'0');
    return i < name.size() && name[i] == L'-' ? id : 0;
}

bool ProcessIsRunning(DWORD id) {
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
    if (process == nullptr)
        return GetLastError() == ERROR_ACCESS_DENIED;  // someone else's: leave it alone
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}

}  // namespace

PrivateTempDir::PrivateTempDir() {
    const std::filesystem::path base = UserTempFolder();
    if (base.empty())
        return;
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::filesystem::path candidate =
            base /
            (kPrefix + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(random()));
        if (CreateDirectoryW(candidate.c_str(), nullptr)) {
            path_ = candidate;
            return;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return;
    }
}

PrivateTempDir::~PrivateTempDir() {
    std::error_code ignored;
    if (path_)
        std::filesystem::remove_all(*path_, ignored);
}

void RemoveLeftoverTempDirs() {
    const std::filesystem::path base = UserTempFolder();
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(base, error)) {
        const DWORD id = ProcessIdOf(entry.path().filename().wstring());
        if (id == 0 || id == GetCurrentProcessId() || ProcessIsRunning(id))
            continue;
        std::error_code ignored;
        std::filesystem::remove_all(entry.path(), ignored);
    }
}

}  // namespace kestrova
