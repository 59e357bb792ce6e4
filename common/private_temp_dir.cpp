/*
 * The constructor clears ended runs' folders before making its own, or stops with error_ set when
 * no temp folder is found; the destructor removes what was made.
 */
#include "common/private_temp_dir.h"

#include <system_error>

namespace kestrova {

PrivateTempDir::PrivateTempDir(std::string_view program) {
    std::error_code error;
    const std::filesystem::path root = std::filesystem::temp_directory_path(error);
    if (error) {
        error_ = error.message();
        return;
    }
    RemoveFoldersOfEndedRuns(root, program);
    path_ = MakeFolder(root, program, error_);
}

PrivateTempDir::~PrivateTempDir() {
    std::error_code ignored;
    if (path_)
        std::filesystem::remove_all(*path_, ignored);
}

}  // namespace kestrova
