// Windows side of the private temp folder: under the user's temp folder (whose access is the
// user's own), named <program>-<process id>-<random>. CreateDirectoryW refuses a name that
// exists, so nothing planted there beforehand is ever used.
#include <windows.h>

#include <random>
#include <string>
#include <string_view>
#include <system_error>

#include "common/private_temp_dir.h"
#include "common/process_state.h"

namespace kestrova {
namespace {

// The folder names' start: the program's name (ASCII) and a dash.
std::wstring PrefixOf(std::string_view program) {
    return std::wstring(program.begin(), program.end()) + L"-";
}

// The process id in a folder name made here; 0 for any other name.
DWORD ProcessOfFolder(std::wstring_view name, std::wstring_view prefix) {
    if (!name.starts_with(prefix))
        return 0;
    name.remove_prefix(prefix.size());
    DWORD id = 0;
    std::size_t i = 0;
    for (; i < name.size() && i < 10 && name[i] >= L'0' && name[i] <= L'9'; ++i)
        id = id * 10 + static_cast<DWORD>(name[i] - L'0');
    return i > 0 && i + 1 < name.size() && name[i] == L'-' ? id : 0;
}

}  // namespace

void RemoveFoldersOfEndedRuns(const std::filesystem::path& tempRoot, std::string_view program) {
    const std::wstring prefix = PrefixOf(program);
    std::error_code error;
    std::filesystem::directory_iterator entries(tempRoot, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::filesystem::path& folder = entries->path();
        const DWORD id = ProcessOfFolder(folder.filename().native(), prefix);
        // A junction or link is a reparse point: never followed, never removed from here.
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        if (id == 0 || id == GetCurrentProcessId() || attributes == INVALID_FILE_ATTRIBUTES ||
            !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
            (attributes & FILE_ATTRIBUTE_REPARSE_POINT) || !ProcessHasEnded(id))
            continue;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

std::optional<std::filesystem::path> PrivateTempDir::MakeFolder(const std::filesystem::path& root,
                                                                std::string_view program,
                                                                std::string& error) {
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::filesystem::path candidate =
            root / (PrefixOf(program) + std::to_wstring(GetCurrentProcessId()) + L"-" +
                    std::to_wstring(random() % 1000000));
        if (CreateDirectoryW(candidate.c_str(), nullptr))
            return candidate;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    error = std::system_category().message(static_cast<int>(GetLastError()));
    return std::nullopt;
}

}  // namespace kestrova
