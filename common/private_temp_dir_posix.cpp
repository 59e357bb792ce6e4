// POSIX side of the private temp folder: made by mkdtemp (mode 0700, never an existing one).
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string_view>
#include <system_error>

#include "common/private_temp_dir.h"
#include "common/process_state.h"

namespace kestrova {
namespace {

// The process id in "<program>-<pid>-XXXXXX", or 0 for any other name.
pid_t ProcessOfFolder(std::string_view name, std::string_view program) {
    // starts_with guards the substr: a name equal to the program yields an empty piece, which is
    // not a dash, and is refused.
    if (!name.starts_with(program) || name.substr(program.size(), 1) != "-")
        return 0;
    name.remove_prefix(program.size() + 1);
    const std::size_t dash = name.find('-');
    // For program app, app-412-aB3xY9 is down to 412-aB3xY9 here: 10 characters with the dash at
    // 3, so 6 follow it, as many as mkdtemp fills in.
    if (dash == std::string_view::npos || name.size() - dash - 1 != 6)
        return 0;
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + dash, pid);
    // The digits must run right up to the dash: 41x stops early, an overflowing number sets error,
    // and an id of 0 is refused.
    if (error != std::errc() || end != name.data() + dash || pid <= 0)
        return 0;
    return pid;
}

}  // namespace

void RemoveFoldersOfEndedRuns(const std::filesystem::path& tempRoot, std::string_view program) {
    std::error_code error;
    std::filesystem::directory_iterator entries(tempRoot, error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        const std::filesystem::path& folder = entries->path();
        const pid_t pid = ProcessOfFolder(folder.filename().native(), program);
        struct stat info {};
        // lstat looks at the entry itself, so a link to a folder fails S_ISDIR and stays. This
        // run's own folders stay too, since its process still runs.
        if (pid == 0 || ::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
            info.st_uid != ::geteuid() || !ProcessHasEnded(static_cast<std::uint32_t>(pid)))
            continue;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);  // removes links inside, never follows them
    }
}

std::optional<std::filesystem::path> PrivateTempDir::MakeFolder(const std::filesystem::path& root,
                                                                std::string_view program,
                                                                std::string& error) {
    // mkdtemp replaces the six X's in this buffer, so pattern must be writable and holds the real
    // path when returned.
    std::string pattern =
        (root / (std::string(program) + "-" + std::to_string(::getpid()) + "-XXXXXX")).native();
    if (::mkdtemp(pattern.data()) == nullptr) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    return pattern;
}

}  // namespace kestrova
