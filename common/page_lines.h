// A downloaded page read back as its raw lines (the site's bytes, no CR, LF or NUL).
#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace kestrova {

// The page is kept as one buffer and the offsets where its lines start, so its memory stays a
// small multiple of its size whatever its lines are like (a page of line breaks alone too).
class PageLines {
  public:
    std::int32_t Count() const { return static_cast<std::int32_t>(starts_.size()) - 1; }
    // 0 <= index < Count(). The view lives as long as this list is neither reloaded nor gone.
    std::string_view Line(std::int32_t index) const;
    void Clear();

  private:
    friend void LoadPageLines(PageLines& lines, const std::filesystem::path& path);
    std::string bytes_;  // the page up to its first NUL
    // Where each line starts in bytes_, then the end of the data: a line runs up to the next
    // start, less the line break before it.
    std::vector<std::uint32_t> starts_{0};
};

// Replaces the list's lines by the file's. CR LF, a lone CR and a lone LF each end a line; a
// zero byte ends the data; a last line break adds no empty line; nothing is decoded. Raises
// RunFailure (PageNotRead) when the file exists but cannot be read (or is 4 GiB or more); the
// list is then left as it was.
void LoadPageLines(PageLines& lines, const std::filesystem::path& path);

}  // namespace kestrova
