// Windows side of the staged file: MoveFileExW once the target's handle is closed (a file still
// open cannot be replaced).
#include <windows.h>

#include <system_error>

#include "output/staged_file.h"

namespace kestrova {
namespace {

std::string LastErrorText() {
    return std::system_category().message(static_cast<int>(GetLastError()));
}

}  // namespace

Result<void> PutInPlace(const std::filesystem::path& staged, LockedFile& target) {
    (void)target.Close(false);
    if (MoveFileExW(staged.c_str(), target.Path().c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return {};
    return Problem{RunError::OutputNotKept, LastErrorText()};
}

Result<void> PutInPlaceOfNew(const std::filesystem::path& staged,
                             const std::filesystem::path& target) {
    // Without MOVEFILE_REPLACE_EXISTING a file that has appeared at the target is kept.
    if (MoveFileExW(staged.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH))
        return {};
    return Problem{RunError::OutputNotKept, LastErrorText()};
}

bool IsPlainFile(const std::filesystem::path& path) {
    // A junction or link is a reparse point: never followed from here.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes &
             (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE));
}

std::filesystem::path FileBehindLinks(const std::filesystem::path& path) {
    return path;  // links need a privilege on Windows; a workbook replaces what the name names
}

}  // namespace kestrova
