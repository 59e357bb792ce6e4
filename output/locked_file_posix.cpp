// POSIX side of the locked output file: an flock on the open file.
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "output/locked_file.h"

namespace kestrova {

std::FILE* LockedFile::OpenStream(const std::filesystem::path& path, bool create) {
    // Binary mode: the line ends are CR LF on every platform, written as such.
    return std::fopen(path.c_str(), create ? "wbx" : "r+b");
}

bool LockedFile::LockForThisRun(std::FILE* file) {
    return ::flock(::fileno(file), LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

bool LockedFile::Truncate(std::FILE* file, std::uintmax_t size) {
    return ::ftruncate(::fileno(file), static_cast<off_t>(size)) == 0;
}

bool LockedFile::StillAtPath(std::FILE* file, const std::filesystem::path& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(::fileno(file), &opened) == 0 && ::stat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

void LockedFile::SyncStream(std::FILE* file) {
    (void)::fsync(::fileno(file));
}

}  // namespace kestrova
