#include "output/locked_file.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace kestrova {
namespace {

// What the system's error code says about the output, for the user: the file in use, the
// folder missing, no permission (for a new file the folder's, else the file's), or another
// failure.
RunError OpenErrorKind(int code, bool creating) {
    switch (code) {
        case EBUSY:
        case ETXTBSY:
        case EAGAIN:
            return RunError::OutputBusy;
        case ENOENT:
        case ENOTDIR:
            return creating ? RunError::OutputFolderMissing : RunError::OutputNotOpened;
        case EACCES:
        case EPERM:
        case EROFS:
            return creating ? RunError::OutputFolderDenied : RunError::OutputFileDenied;
        default:
            return RunError::OutputNotOpened;
    }
}

Problem OpenProblem(int code, bool creating) {
    return {OpenErrorKind(code, creating), std::strerror(code)};
}

}  // namespace

LockedFile::LockedFile(std::FILE* file, std::filesystem::path path, bool created)
    : file_(file), path_(std::move(path)), created_(created) {}

Result<LockedFile> LockedFile::Open(const std::filesystem::path& path) {
    // A file removed by the run that held it, between this open and this lock, is opened again.
    for (int attempt = 0;; ++attempt) {
        Result<LockedFile> file = OpenOnce(path);
        if (!file || attempt == 3 || StillAtPath(file->Stream(), path))
            return file;
    }
}

Result<LockedFile> LockedFile::OpenOnce(const std::filesystem::path& path) {
    // An existing file is opened without truncating it; a missing one is created, never one
    // made meanwhile by someone else.
    std::error_code ec;
    bool created = !std::filesystem::exists(path, ec);
    errno = 0;
    std::FILE* file = OpenStream(path, created);
    if (file == nullptr && created && errno == EEXIST) {
        created = false;
        file = OpenStream(path, false);
    }
    if (file == nullptr)
        return OpenProblem(errno != 0 ? errno : EACCES, created);
    return Held(LockedFile(file, path, created));
}

Result<LockedFile> LockedFile::Held(LockedFile file) {
    if (!LockForThisRun(file.Stream()))
        return Problem{RunError::OutputBusy, kOutputBusyError};  // the file is another run's:
                                                                 // it must not be removed here
    std::setvbuf(file.Stream(), nullptr, _IONBF, 0);
    return file;
}

Result<LockedFile> LockedFile::OpenOwn(const std::filesystem::path& path, bool create,
                                       NotOwn* notOwn) {
    for (int attempt = 0;; ++attempt) {
        Result<LockedFile> file = OpenOwnOnce(path, create, notOwn);
        if (!file || attempt == 3 || StillAtPath(file->Stream(), path))
            return file;
    }
}

Result<LockedFile> LockedFile::OpenOwnOnce(const std::filesystem::path& path, bool create,
                                           NotOwn* notOwn) {
    OwnFileOpen opened =
        OpenOwnFile(path, create ? OwnFileMode::OpenOrCreate : OwnFileMode::ReadWrite);
    if (notOwn != nullptr)
        *notOwn = opened.notOwnKind;
    if (opened.notOwnKind != NotOwn::None)
        return Problem{RunError::OutputNotAFile, opened.notOwn};
    if (!opened.file)
        return OpenProblem(opened.error != 0 ? opened.error : EACCES, create);
    return Held(LockedFile(opened.file.release(), path, opened.created));
}

Result<void> LockedFile::CreateEmpty(const std::filesystem::path& path) {
    errno = 0;
    std::FILE* file = OpenStream(path, true);
    if (file == nullptr)
        return OpenProblem(errno != 0 ? errno : EACCES, true);
    std::fclose(file);
    return {};
}

Result<void> LockedFile::CutTo(std::uintmax_t size) {
    std::error_code ec;
    const bool cut = !std::filesystem::is_regular_file(path_, ec) || Truncate(file_.get(), size);
    const int error = errno;
    std::fseek(file_.get(), static_cast<long>(size), SEEK_SET);
    if (!cut)
        return Problem{RunError::OutputNotWritten, std::strerror(error)};
    return {};
}

void LockedFile::Sync() {
    SyncStream(file_.get());
}

Result<void> LockedFile::Close(bool remove) {
    if (remove) {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    errno = 0;
    if (std::fclose(file_.release()) != 0)
        return Problem{RunError::OutputNotWritten, std::strerror(errno)};
    return {};
}

}  // namespace kestrova
