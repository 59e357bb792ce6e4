// A downloaded page read back as its raw lines (the site's bytes, no CR, LF or NUL).
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrova {

class PageLines {
  public:
    std::int32_t Count() const { return static_cast<std::int32_t>(lines_.size()); }
    // 0 <= index < Count().
    const std::string& Line(std::int32_t index) const {
        return lines_.at(static_cast<std::size_t>(index));
    }
    void Clear() { lines_.clear(); }

  private:
    friend void LoadPageLines(PageLines& lines, const std::filesystem::path& path);
    std::vector<std::string> lines_;
};

// Raised when a page file exists but cannot be read; the list is then left as it was.
class PageFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Replaces the list's lines by the file's. CR LF, a lone CR and a lone LF each end a line; a
// zero byte ends the data; a last line break adds no empty line; nothing is decoded.
void LoadPageLines(PageLines& lines, const std::filesystem::path& path);

}  // namespace kestrova
