#include "fetch/csv_file.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <sys/file.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <utility>

#include "common/path_text.h"

namespace kestrova {
namespace {

std::string WriteFailure(const std::filesystem::path& path, int error) {
    return "cannot write " + PathText(path) + ": " + std::strerror(error);
}

// An exclusive lock held until the file is closed. True also where the file system has no
// locks: then only this run's own checks remain.
bool LockForThisRun(std::FILE* file) {
#ifdef _WIN32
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
#else
    return ::flock(::fileno(file), LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
#endif
}

bool TruncateTo(std::FILE* file, std::uintmax_t size) {
#ifdef _WIN32
    return _chsize_s(_fileno(file), static_cast<__int64>(size)) == 0;
#else
    return ::ftruncate(::fileno(file), static_cast<off_t>(size)) == 0;
#endif
}

#ifdef _WIN32
int ErrnoOf(DWORD error) {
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
        default:
            return EACCES;
    }
}
#endif

// Opens the file for reading and writing, creating it only when `create` (and only when it is
// still missing); nothing and errno set when that fails.
std::FILE* OpenForRun(const std::filesystem::path& path, bool create) {
#ifdef _WIN32
    // The wide name, never the ANSI code page. Shared for reading, so the rows can be looked at
    // during the run, and for deleting, so a new file never written can go while still held.
    HANDLE handle =
        CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    create ? CREATE_NEW : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = ErrnoOf(GetLastError());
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
#else
    return std::fopen(path.c_str(), create ? "wbx" : "r+b");
#endif
}

}  // namespace

std::string CsvLine(std::span<const std::string> fields) {
    std::string line;
    for (const std::string& field : fields) {
        if (!line.empty())
            line += ',';
        line += '"';
        for (char c : field) {
            // A doubled quote keeps the field whole in every spreadsheet.
            if (c == '"')
                line += '"';
            line += c;
        }
        line += '"';
    }
    line += "\r\n";
    return line;
}

CsvFile::CsvFile(std::FILE* file, std::filesystem::path path, bool created, bool owned)
    : path_(std::move(path)), created_(created) {
    if (owned)
        file_.reset(file);
    else
        stream_ = file;
}

std::optional<CsvFile> CsvFile::Open(const std::filesystem::path& path, std::string& error) {
    // Binary mode: the line ends are CR LF on every platform, written as such. An existing file
    // is opened without truncating it; a missing one is created ("x": never one made meanwhile).
    std::error_code ec;
    bool created = !std::filesystem::exists(path, ec);
    errno = 0;
    std::FILE* file = OpenForRun(path, created);
    if (file == nullptr && created && errno == EEXIST) {
        created = false;
        file = OpenForRun(path, false);
    }
    if (file == nullptr) {
        error = std::strerror(errno != 0 ? errno : EACCES);
        return std::nullopt;
    }
    CsvFile csv(file, path, created, true);
    if (!LockForThisRun(file)) {
        error = kOutputBusyError;
        csv.file_.reset();  // the file is another run's: it must not be removed here
        return std::nullopt;
    }
    // Unbuffered: each line goes straight to the file, and a failed one leaves nothing behind
    // in a buffer that closing would try to write again.
    std::setvbuf(file, nullptr, _IONBF, 0);
    return csv;
}

CsvFile CsvFile::OnStream(std::FILE* stream) {
    return CsvFile(stream, "standard output", false, false);
}

void CsvFile::WriteHeader() {
    if (file_) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(path_, ec) && !TruncateTo(file_.get(), 0))
            throw CsvWriteError(WriteFailure(path_, errno));
        std::fseek(file_.get(), 0, SEEK_SET);
        wholeLinesBytes_ = 0;
    }
    headerWritten_ = true;
    const auto& names = CsvHeaderNames();
    WriteLine(CsvLine(names));
}

void CsvFile::WriteRow(const SpotRecord& record) {
    if (!headerWritten_)
        WriteHeader();
    WriteLine(CsvLine(record));
}

void CsvFile::WriteLine(const std::string& line) {
    std::FILE* out = file_ ? file_.get() : stream_;
    if (out == nullptr)
        throw CsvWriteError("cannot write " + PathText(path_) + ": the file is closed");
    errno = 0;
    const bool written = std::fwrite(line.data(), 1, line.size(), out) == line.size() &&
                         (file_ || std::fflush(out) == 0);
    if (!written) {
        const int error = errno;
        if (file_)
            CutBackToWholeLines();
        throw CsvWriteError(WriteFailure(path_, error));
    }
    wholeLinesBytes_ += line.size();
}

// A full disk can take part of a line: cut it off, so the file ends on a whole row.
void CsvFile::CutBackToWholeLines() {
    (void)TruncateTo(file_.get(), wholeLinesBytes_);
    std::fseek(file_.get(), static_cast<long>(wholeLinesBytes_), SEEK_SET);
}

void CsvFile::Close() {
    stream_ = nullptr;
    if (!file_)
        return;
    // A file made for a run that never wrote to it is not left behind; it is removed while
    // still locked, so no other run can have started on it.
    if (created_ && !headerWritten_) {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    errno = 0;
    const bool closed = std::fclose(file_.release()) == 0;
    if (!closed)
        throw CsvWriteError(WriteFailure(path_, errno));
}

}  // namespace kestrova
