// The run's output file, held for the whole run: opened for reading and writing without
// changing it (created when missing) and locked against every other run, in any process, for as
// long as it is open. The lock sits on the open file itself, so a crashed run's lock goes with
// its process and there is no lock file to leave behind.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "common/own_file.h"
#include "common/result.h"

namespace kestrova {

// What another run gets for a file a run is writing.
inline constexpr const char* kOutputBusyError = "another run is writing this file";

class LockedFile {
  public:
    // The problem when the file cannot be opened or created (the system's text, and one of the
    // Output... kinds) or another run holds it (kOutputBusyError, OutputBusy).
    static Result<LockedFile> Open(const std::filesystem::path& path);
    // A file of the program's own (a run's journal in the state folder), opened by
    // OpenOwnFile: never through a link, never anything but a regular file of this user with
    // one name, and a missing one made private to the user when `create`. Whatever else is
    // there fails with OutputNotAFile, the text saying what it is ("a symbolic link"...), and
    // `notOwn` (when given) its kind.
    static Result<LockedFile> OpenOwn(const std::filesystem::path& path, bool create = true,
                                      NotOwn* notOwn = nullptr);
    // Makes an empty file at `path`, never an existing one and never through a link (a file
    // beside the output that the run writes later).
    static Result<void> CreateEmpty(const std::filesystem::path& path);

    // Binary and unbuffered: each write goes straight to the file, and a failed one leaves
    // nothing behind in a buffer that closing would try to write again.
    std::FILE* Stream() const { return file_.get(); }
    const std::filesystem::path& Path() const { return path_; }
    // Whether this run made the file.
    bool Created() const { return created_; }

    // Cuts a regular file to its first `size` bytes (a device is left as it is) and goes on
    // writing there; the system's text (OutputNotWritten) when the file cannot be cut.
    Result<void> CutTo(std::uintmax_t size);
    // Closes the file, removing it first, still locked, when `remove`; the system's text
    // (OutputNotWritten) when the last bytes cannot be written.
    Result<void> Close(bool remove);
    // Asks the system to put what was written on the disk (a power cut keeps it).
    void Sync();

  private:
    struct FileCloser {
        void operator()(std::FILE* file) const {
            if (file != nullptr)
                std::fclose(file);
        }
    };

    LockedFile(std::FILE* file, std::filesystem::path path, bool created);
    static Result<LockedFile> OpenOnce(const std::filesystem::path& path);
    static Result<LockedFile> OpenOwnOnce(const std::filesystem::path& path, bool create,
                                          NotOwn* notOwn);
    // The lock and the unbuffered stream of a file just opened; the problem when another run
    // holds it.
    static Result<LockedFile> Held(LockedFile file);

    // The platform's side (locked_file_posix.cpp, locked_file_win.cpp).
    // Opens for reading and writing, creating the file only when `create` (and only while it is
    // still missing); nothing and errno set when that fails.
    static std::FILE* OpenStream(const std::filesystem::path& path, bool create);
    // An exclusive lock held until the file is closed. True also where the file system has no
    // locks: then only this run's own checks remain.
    static bool LockForThisRun(std::FILE* file);
    static bool Truncate(std::FILE* file, std::uintmax_t size);
    // Whether `path` still names the open file: a run that removed it while this one was
    // opening it has left this one a lock on a file nobody else will see.
    static bool StillAtPath(std::FILE* file, const std::filesystem::path& path);
    static void SyncStream(std::FILE* file);

    std::unique_ptr<std::FILE, FileCloser> file_;
    std::filesystem::path path_;
    bool created_ = false;
};

}  // namespace kestrova
