// Windows side of the locked output file: the file opened by its wide name, and LockFileEx on
// one byte far past its end.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>

#include "common/windows_errno.h"
#include "output/locked_file.h"

namespace kestrova {

std::FILE* LockedFile::OpenStream(const std::filesystem::path& path, bool create) {
    // The wide name, never the ANSI code page. Shared for reading, so the rows can be looked at
    // during the run, and for deleting, so a new file never written can go while still held.
    HANDLE handle =
        CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    create ? CREATE_NEW : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = ErrnoOfWindowsError(GetLastError());
        return nullptr;
    }
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_BINARY);
    if (fd == -1) {
        CloseHandle(handle);
        errno = EMFILE;
        return nullptr;
    }
    std::FILE* file = _fdopen(fd, "r+b");
    if (file == nullptr)
        _close(fd);
    return file;
}

bool LockedFile::LockForThisRun(std::FILE* file) {
    // Windows locks are mandatory: locking the rows would keep everyone else, a spreadsheet
    // too, from reading them during the run. Every run locks the same byte far past any end
    // instead, which keeps runs apart and the rows readable.
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    OVERLAPPED farByte{};
    farByte.Offset = MAXDWORD - 1;
    farByte.OffsetHigh = 0x7FFFFFFF;
    if (LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &farByte))
        return true;
    return GetLastError() != ERROR_LOCK_VIOLATION;
}

bool LockedFile::Truncate(std::FILE* file, std::uintmax_t size) {
    return _chsize_s(_fileno(file), static_cast<__int64>(size)) == 0;
}

bool LockedFile::StillAtPath(std::FILE* file, const std::filesystem::path& path) {
    const auto opened = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    HANDLE named =
        CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (named == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION a{};
    BY_HANDLE_FILE_INFORMATION b{};
    const bool same = GetFileInformationByHandle(opened, &a) &&
                      GetFileInformationByHandle(named, &b) &&
                      a.dwVolumeSerialNumber == b.dwVolumeSerialNumber &&
                      a.nFileIndexHigh == b.nFileIndexHigh && a.nFileIndexLow == b.nFileIndexLow;
    CloseHandle(named);
    return same;
}

void LockedFile::SyncStream(std::FILE* file) {
    (void)_commit(_fileno(file));
}

}  // namespace kestrova
