// The errno value that a Windows file call's error means, so that the Windows halves of the
// file seams report failures as their POSIX halves do. Only the *_win.cpp files include it.
#pragma once

#include <windows.h>

#include <cerrno>

namespace kestrova {

inline int ErrnoOfWindowsError(DWORD error) {
    switch (error) {
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
            return ENOENT;
        case ERROR_DISK_FULL:
            return ENOSPC;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        case ERROR_SHARING_VIOLATION:  // another program has it open without sharing (in use)
        case ERROR_LOCK_VIOLATION:
            return EBUSY;
        default:
            return EACCES;
    }
}

}  // namespace kestrova
