// A folder of the user's own for the run's temp file, removed with everything in it when the
// object goes. Its name carries the process id, so a later run can remove the folders of runs
// that were killed (whose process no longer exists).
#pragma once

#include <filesystem>
#include <optional>

namespace kestrova {

class PrivateTempDir {
  public:
    PrivateTempDir();  // Path() is empty when no folder could be made
    ~PrivateTempDir();
    PrivateTempDir(const PrivateTempDir&) = delete;
    PrivateTempDir& operator=(const PrivateTempDir&) = delete;

    const std::optional<std::filesystem::path>& Path() const { return path_; }

  private:
    std::optional<std::filesystem::path> path_;
};

// Removes the temp folders of earlier runs whose process has ended.
void RemoveLeftoverTempDirs();

}  // namespace kestrova
