// The run's private folder under the system's temp folder, for the page being read. Only this
// user can enter it, so nobody can plant a link at the temp file's path; it carries the process
// id in its name so that a later run can tell a killed run's folder from a live one's.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kestrova {

class PrivateTempDir {
  public:
    // Removes the folders that ended runs left behind, then makes this run's folder.
    PrivateTempDir();
    ~PrivateTempDir();
    PrivateTempDir(const PrivateTempDir&) = delete;
    PrivateTempDir& operator=(const PrivateTempDir&) = delete;

    // Nothing when the folder could not be made; Error() then says why.
    const std::optional<std::filesystem::path>& Path() const { return path_; }
    const std::string& Error() const { return error_; }

  private:
    std::optional<std::filesystem::path> path_;
    std::string error_;
};

// Removes from `tempRoot` this user's private run folders whose process no longer exists.
// Links are never followed; folders of other users and of live processes stay.
void RemoveFoldersOfEndedRuns(const std::filesystem::path& tempRoot);

}  // namespace kestrova
