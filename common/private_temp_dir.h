// A run's private folder under the system's temp folder, for the page being read; the window
// and the command share it. Only this user can enter it, so nobody can plant a link at the
// temp file's path. Its name, <program>-<process id>-<random>, lets a later run tell a killed
// run's folder from a live one's. The platform's side: private_temp_dir_posix.cpp,
// private_temp_dir_win.cpp.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

class PrivateTempDir {
  public:
    // Removes the folders that ended runs of `program` left behind, then makes this run's
    // folder. `program` names the folders: "kestrova-fetch" for the command.
    explicit PrivateTempDir(std::string_view program);
    ~PrivateTempDir();
    PrivateTempDir(const PrivateTempDir&) = delete;
    PrivateTempDir& operator=(const PrivateTempDir&) = delete;

    // Nothing when the folder could not be made; Error() then says why.
    const std::optional<std::filesystem::path>& Path() const { return path_; }
    const std::string& Error() const { return error_; }

  private:
    // The platform's side: makes a fresh folder of this process's under `root`; nothing when
    // it cannot, with `error` saying why.
    static std::optional<std::filesystem::path> MakeFolder(const std::filesystem::path& root,
                                                           std::string_view program,
                                                           std::string& error);

    std::optional<std::filesystem::path> path_;
    std::string error_;
};

// Removes from `tempRoot` this user's private run folders of `program` whose process no longer
// exists. Links are never followed; folders of other users, of other programs and of live
// processes stay.
void RemoveFoldersOfEndedRuns(const std::filesystem::path& tempRoot, std::string_view program);

}  // namespace kestrova
