// The Windows half of the settings place: the module's own file name, a probe file that goes
// when its handle closes, %APPDATA% and %LOCALAPPDATA%.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <system_error>

#include "settings/settings_place.h"

namespace kestrova {

std::filesystem::path ProgramFolder(const char* /*argv0*/) {
    // The name may be longer than MAX_PATH: grow the buffer until it fits.
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length == 0) {
            std::error_code error;
            return std::filesystem::current_path(error);
        }
        if (length < name.size()) {
            name.resize(length);
            return std::filesystem::path(name).parent_path();
        }
        name.resize(name.size() * 2);
    }
}

bool FolderIsWritable(const std::filesystem::path& folder) {
    const std::filesystem::path probe =
        folder / (L".kestrova-probe-" + std::to_wstring(::GetCurrentProcessId()));
    const HANDLE file =
        ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    ::CloseHandle(file);
    return true;
}

namespace {

// The kestrova folder under the folder an environment variable names, else under the temp folder.
std::filesystem::path KestrovaFolderUnder(const wchar_t* variable) {
    const wchar_t* folder = ::_wgetenv(variable);
    const std::filesystem::path base = folder != nullptr && *folder != L'\0'
                                           ? std::filesystem::path(folder)
                                           : std::filesystem::temp_directory_path();
    return base / "kestrova";
}

}  // namespace

// Windows keeps a user's settings under %APPDATA%.
std::filesystem::path UserSettingsFolder() {
    return KestrovaFolderUnder(L"APPDATA");
}

// Journals are this machine's alone: %LOCALAPPDATA%, which does not roam.
std::filesystem::path UserStateFolder() {
    return KestrovaFolderUnder(L"LOCALAPPDATA");
}

}  // namespace kestrova
