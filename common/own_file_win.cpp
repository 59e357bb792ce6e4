// Windows side of the program's own files: FILE_FLAG_OPEN_REPARSE_POINT opens a link or a
// junction itself, never what it leads to, and the handle's attributes, type and link count
// must show a plain file on the disk.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <utility>

#include "common/own_file.h"
#include "common/windows_errno.h"

namespace kestrova {
namespace {

struct Found {
    NotOwn kind = NotOwn::None;
    std::string text;
};

Found NotOwnFile(HANDLE handle) {
    if (GetFileType(handle) != FILE_TYPE_DISK)
        return {NotOwn::Device, "a device"};
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info))
        return {NotOwn::Unknown, "a file that cannot be looked at"};
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return {NotOwn::Link, "a symbolic link"};
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return {NotOwn::Folder, "a folder"};
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0)
        return {NotOwn::Device, "a device"};
    if (info.nNumberOfLinks != 1)
        return {NotOwn::SecondName,
                "a file with " + std::to_string(info.nNumberOfLinks) + " names (hard links)"};
    return {};
}

OwnFileOpen OpenOnce(const std::filesystem::path& path, OwnFileMode mode) {
    OwnFileOpen result;
    const bool readOnly = mode == OwnFileMode::Read;
    const bool create = mode == OwnFileMode::OpenOrCreate || mode == OwnFileMode::CreateNew;
    // Shared like the output file: readable meanwhile, and removable while still held.
    HANDLE handle = CreateFileW(
        path.c_str(), readOnly ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        create ? CREATE_NEW : OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        result.error = ErrnoOfWindowsError(GetLastError());
        return result;
    }
    Found found = NotOwnFile(handle);
    result.notOwnKind = found.kind;
    result.notOwn = std::move(found.text);
    if (result.notOwnKind != NotOwn::None) {
        CloseHandle(handle);
        return result;
    }
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle),
                                   _O_BINARY | (readOnly ? _O_RDONLY : 0));
    if (fd == -1) {
        CloseHandle(handle);
        result.error = EMFILE;
        return result;
    }
    result.created = create;
    result.file.reset(_fdopen(fd, readOnly ? "rb" : "r+b"));
    if (!result.file) {
        result.error = errno;
        _close(fd);
    }
    return result;
}

}  // namespace

OwnFileOpen OpenOwnFile(const std::filesystem::path& path, OwnFileMode mode) {
    OwnFileOpen result = OpenOnce(path, mode);
    if (mode == OwnFileMode::OpenOrCreate && result.error == EEXIST)
        result = OpenOnce(path, OwnFileMode::ReadWrite);
    return result;
}

}  // namespace kestrova
