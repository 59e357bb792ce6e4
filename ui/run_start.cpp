/*
 * Gathers the checked rows of both lists into a Selection, and tests a page file path by really
 * opening it.
 */
#include "ui/run_start.h"

#include <cstdint>
#include <fstream>
#include <system_error>
#include <vector>

namespace kestrova {

Selection ReadSelection(const CheckList& categories, const CheckList& prefectures) {
    const std::vector<int> categoryRows = categories.CheckedRows();
    const std::vector<int> prefectureRows = prefectures.CheckedRows();
    return MakeSelection(std::vector<std::int32_t>(categoryRows.begin(), categoryRows.end()),
                         std::vector<std::int32_t>(prefectureRows.begin(), prefectureRows.end()));
}

bool CanCreateTempFile(const std::filesystem::path& tempFile) {
    std::error_code error;
    const bool existed = std::filesystem::exists(tempFile, error);
    // Append mode creates a missing file but keeps an existing one's content, which a plain output
    // open would truncate.
    if (!std::ofstream(tempFile, std::ios::binary | std::ios::app)) {
        return false;
    }
    // The stream was a temporary of the condition above, so the file is closed before it is
    // removed.
    if (!existed) {
        std::filesystem::remove(tempFile, error);
    }
    return true;
}

}  // namespace kestrova
