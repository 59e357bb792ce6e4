// POSIX side of the program's own files: O_NOFOLLOW on the last component, O_NONBLOCK until
// fstat has shown a regular file, O_EXCL for a new one.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

#include "common/own_file.h"

namespace kestrova {
namespace {

int FlagsOf(OwnFileMode mode) {
    const int common = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    switch (mode) {
        case OwnFileMode::Read:
            return common | O_RDONLY;
        case OwnFileMode::ReadWrite:
            return common | O_RDWR;
        case OwnFileMode::OpenOrCreate:
        case OwnFileMode::CreateNew:
            return common | O_RDWR | O_CREAT | O_EXCL;
    }
    return common | O_RDONLY;
}

struct Found {
    NotOwn kind = NotOwn::None;
    std::string text;
};

// What `info` shows instead of a regular file of this user with one name; None when it is one.
Found NotOwnFile(const struct stat& info) {
    if (S_ISLNK(info.st_mode))
        return {NotOwn::Link, "a symbolic link"};
    if (S_ISDIR(info.st_mode))
        return {NotOwn::Folder, "a folder"};
    if (S_ISFIFO(info.st_mode))
        return {NotOwn::Pipe, "a named pipe"};
    if (S_ISSOCK(info.st_mode))
        return {NotOwn::Socket, "a socket"};
    if (!S_ISREG(info.st_mode))
        return {NotOwn::Device, "a device"};
    if (info.st_uid != ::geteuid())
        return {NotOwn::OtherUser, "another user's file"};
    if (info.st_nlink != 1)
        return {NotOwn::SecondName,
                "a file with " + std::to_string(info.st_nlink) + " names (hard links)"};
    return {};
}

// Why the open failed when the path holds something that is not a file of ours.
Found NotOwnAtPath(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return {};
    return NotOwnFile(info);
}

void Take(OwnFileOpen& result, Found found) {
    result.notOwnKind = found.kind;
    result.notOwn = std::move(found.text);
}

OwnFileOpen OpenOnce(const std::filesystem::path& path, int flags) {
    OwnFileOpen result;
    const int fd = ::open(path.c_str(), flags, 0600);
    if (fd < 0) {
        result.error = errno;
        if (result.error != ENOENT && result.error != EEXIST)
            Take(result, NotOwnAtPath(path));
        return result;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        result.error = errno;
        ::close(fd);
        return result;
    }
    Take(result, NotOwnFile(info));
    if (result.notOwnKind != NotOwn::None) {
        ::close(fd);
        return result;
    }
    // A regular file: reads and writes may block as they do on any file.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    result.created = (flags & O_CREAT) != 0;
    result.file.reset(::fdopen(fd, (flags & O_ACCMODE) == O_RDONLY ? "rb" : "r+b"));
    if (!result.file) {
        result.error = errno;
        ::close(fd);
    }
    return result;
}

}  // namespace

OwnFileOpen OpenOwnFile(const std::filesystem::path& path, OwnFileMode mode) {
    OwnFileOpen result = OpenOnce(path, FlagsOf(mode));
    // Something is there already: opened as it is, never through a link.
    if (mode == OwnFileMode::OpenOrCreate && result.error == EEXIST)
        result = OpenOnce(path, FlagsOf(OwnFileMode::ReadWrite));
    return result;
}

}  // namespace kestrova
