#include "output/locked_file.h"

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "common/own_file.h"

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

}  // namespace

LockedFile::LockedFile(std::FILE* file, std::filesystem::path path, bool created)
    : file_(file), path_(std::move(path)), created_(created) {}

std::optional<LockedFile> LockedFile::Open(const std::filesystem::path& path,
                                           OutputOpenError& error) {
    // A file removed by the run that held it, between this open and this lock, is opened again.
    for (int attempt = 0;; ++attempt) {
        std::optional<LockedFile> file = OpenOnce(path, error);
        if (!file || attempt == 3 || StillAtPath(file->Stream(), path))
            return file;
    }
}

std::optional<LockedFile> LockedFile::OpenOnce(const std::filesystem::path& path,
                                               OutputOpenError& error) {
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
    if (file == nullptr) {
        const int code = errno != 0 ? errno : EACCES;
        error = {OpenErrorKind(code, created), std::strerror(code)};
        return std::nullopt;
    }
    return Held(LockedFile(file, path, created), error);
}

std::optional<LockedFile> LockedFile::Held(LockedFile file, OutputOpenError& error) {
    if (!LockForThisRun(file.Stream())) {
        error = {RunError::OutputBusy, kOutputBusyError};
        return std::nullopt;  // the file is another run's: it must not be removed here
    }
    std::setvbuf(file.Stream(), nullptr, _IONBF, 0);
    return file;
}

std::optional<LockedFile> LockedFile::OpenOwn(const std::filesystem::path& path,
                                              OutputOpenError& error, bool create) {
    for (int attempt = 0;; ++attempt) {
        std::optional<LockedFile> file = OpenOwnOnce(path, error, create);
        if (!file || attempt == 3 || StillAtPath(file->Stream(), path))
            return file;
    }
}

std::optional<LockedFile> LockedFile::OpenOwnOnce(const std::filesystem::path& path,
                                                  OutputOpenError& error, bool create) {
    OwnFileOpen opened =
        OpenOwnFile(path, create ? OwnFileMode::OpenOrCreate : OwnFileMode::ReadWrite);
    if (opened.notOwnKind != NotOwn::None) {
        error = {RunError::OutputNotAFile, opened.notOwn, opened.notOwnKind};
        return std::nullopt;
    }
    if (!opened.file) {
        const int code = opened.error != 0 ? opened.error : EACCES;
        error = {OpenErrorKind(code, create), std::strerror(code)};
        return std::nullopt;
    }
    return Held(LockedFile(opened.file.release(), path, opened.created), error);
}

bool LockedFile::CreateEmpty(const std::filesystem::path& path, OutputOpenError& error) {
    errno = 0;
    std::FILE* file = OpenStream(path, true);
    if (file == nullptr) {
        const int code = errno != 0 ? errno : EACCES;
        error = {OpenErrorKind(code, true), std::strerror(code)};
        return false;
    }
    std::fclose(file);
    return true;
}

bool LockedFile::CutTo(std::uintmax_t size) {
    std::error_code ec;
    const bool cut = !std::filesystem::is_regular_file(path_, ec) || Truncate(file_.get(), size);
    const int error = errno;
    std::fseek(file_.get(), static_cast<long>(size), SEEK_SET);
    errno = error;
    return cut;
}

void LockedFile::Sync() {
    SyncStream(file_.get());
}

bool LockedFile::Close(bool remove) {
    if (remove) {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    errno = 0;
    return std::fclose(file_.release()) == 0;
}

}  // namespace kestrova
