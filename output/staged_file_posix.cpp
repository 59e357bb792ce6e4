// POSIX side of the staged file: rename(2), which replaces the target atomically while the run
// still holds its lock.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "output/staged_file.h"

namespace kestrova {
namespace {

// The staged file's bytes reach the disk before its name replaces the old file's.
void SyncToDisk(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

Result<void> PutInPlace(const std::filesystem::path& staged, LockedFile& target) {
    struct stat old {};
    if (!target.Created() && ::fstat(::fileno(target.Stream()), &old) == 0)
        ::chmod(staged.c_str(), old.st_mode & 07777);
    SyncToDisk(staged);
    const bool renamed = ::rename(staged.c_str(), target.Path().c_str()) == 0;
    const int renameError = errno;
    (void)target.Close(false);
    if (!renamed)
        return Problem{RunError::OutputNotKept, std::strerror(renameError)};
    return {};
}

Result<void> PutInPlaceOfNew(const std::filesystem::path& staged,
                             const std::filesystem::path& target) {
    SyncToDisk(staged);
    if (::renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return {};
    // A file system that cannot refuse to replace: the plain rename, as for an existing file.
    if (errno == EINVAL && ::rename(staged.c_str(), target.c_str()) == 0)
        return {};
    return Problem{RunError::OutputNotKept, std::strerror(errno)};
}

bool IsPlainFile(const std::filesystem::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::filesystem::path FileBehindLinks(const std::filesystem::path& path) {
    std::error_code error;
    if (!std::filesystem::is_symlink(path, error))
        return path;
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
    return error ? path : resolved;
}

}  // namespace kestrova
