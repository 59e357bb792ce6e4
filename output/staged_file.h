// A file assembled beside its target under a name of its own and put in the target's place by
// one rename at the end, so the target is never seen half-written: ".~kv<pid>-<hash>.tmp", where
// the hash is 8 hex digits of the target's name, so the staged name is short whatever the
// target's (any name the folder takes works). The process id in the name lets a later run clear
// away what a killed run left. The platform's
// side: staged_file_posix.cpp, staged_file_win.cpp.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "output/locked_file.h"

namespace kestrova {

// The staged file's name for `target` in the process `processId`.
std::filesystem::path StagedPathFor(const std::filesystem::path& target, std::uint32_t processId);

// Removes, beside `target`, the staged files of processes that have ended (and this process's
// own: its caller holds the target's lock, so none of them is in use). Links are never followed.
void RemoveStagedFilesOfEndedRuns(const std::filesystem::path& target);

// Puts `staged` in place of the locked `target`, which is closed on the way (with the old
// file's permissions, where the platform has them); the system's text (OutputNotKept) when the
// rename fails, and then `staged` is still there.
Result<void> PutInPlace(const std::filesystem::path& staged, LockedFile& target);

// Puts `staged` at `target`, where no file was when the run began; the system's text
// (OutputNotKept) when the rename fails or a file has appeared there since (it is kept).
Result<void> PutInPlaceOfNew(const std::filesystem::path& staged,
                             const std::filesystem::path& target);

// A regular file itself, not a link to one (nor a folder or a device).
bool IsPlainFile(const std::filesystem::path& path);

// The file a link leads to, so that a workbook written through a link replaces the file and
// keeps the link; any other path as it is.
std::filesystem::path FileBehindLinks(const std::filesystem::path& path);

}  // namespace kestrova
