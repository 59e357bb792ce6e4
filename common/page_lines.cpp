#include "common/page_lines.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

#include "common/path_text.h"

namespace kestrova {
namespace {

// Line offsets are 32-bit: a page (at most 64 MiB from the download) stays well below.
constexpr std::uint64_t kMaxPageBytes = std::numeric_limits<std::uint32_t>::max();

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw RunFailure(RunError::PageNotRead,
                         "cannot open " + PathText(path) + ": " + std::strerror(errno));
    }
    std::string bytes;
    std::error_code sizeUnknown;
    const std::uintmax_t size = std::filesystem::file_size(path, sizeUnknown);
    try {
        // Straight into the buffer when the size is known; then on in large pieces, in case
        // there is more (or no size to go by).
        if (!sizeUnknown && size < kMaxPageBytes) {
            bytes.resize(static_cast<std::size_t>(size));
            in.read(bytes.data(), static_cast<std::streamsize>(size));
            bytes.resize(static_cast<std::size_t>(in.gcount()));
        }
        char buffer[64 * 1024];
        while ((in.read(buffer, sizeof buffer) || in.gcount() > 0) &&
               bytes.size() < kMaxPageBytes) {
            bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
        }
        if (!in.bad() && bytes.size() < kMaxPageBytes)
            return bytes;
    } catch (const std::exception&) {
        // the stream reports some read errors (a folder, an I/O error) by throwing
    }
    throw RunFailure(RunError::PageNotRead, "cannot read " + PathText(path));
}

// The number of lines: one, and one more after every line break that is not the data's last
// bytes. CR LF, a lone CR and a lone LF each end a line. Written without branches, so the
// compiler can take many bytes a step.
std::size_t CountLines(std::string_view data) {
    if (data.empty())
        return 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    std::size_t breaks = 0;
    for (std::size_t at = 0; at + 1 < data.size(); ++at) {
        const unsigned lf = bytes[at] == '\n';
        const unsigned loneCr = (bytes[at] == '\r') & (bytes[at + 1] != '\n');
        breaks += lf | loneCr;
    }
    return breaks + 1;
}

// The first `c` in data from `from` on, or the data's size: a few bytes are looked at in place
// first (on a page of short lines the next one is close), memchr takes the rest.
std::size_t NextOf(std::string_view data, char c, std::size_t from) {
    const std::size_t near = std::min(from + 16, data.size());
    for (std::size_t at = from; at < near; ++at) {
        if (data[at] == c)
            return at;
    }
    return std::min(data.find(c, near), data.size());
}

// The offset of every line's first byte, in exactly the room they need. The next CR and the
// next LF are each looked up and kept until passed, so any mix of them costs one pass.
std::vector<std::uint32_t> LineStarts(std::string_view data) {
    std::vector<std::uint32_t> starts;
    starts.reserve(CountLines(data) + 1);
    std::size_t nextCr = NextOf(data, '\r', 0);
    std::size_t nextLf = NextOf(data, '\n', 0);
    std::size_t pos = 0;
    while (pos < data.size()) {
        starts.push_back(static_cast<std::uint32_t>(pos));
        if (nextCr < pos)
            nextCr = NextOf(data, '\r', pos);
        if (nextLf < pos)
            nextLf = NextOf(data, '\n', pos);
        pos = std::min(nextCr, nextLf);
        if (pos < data.size() && data[pos] == '\r')
            ++pos;
        if (pos < data.size() && data[pos] == '\n')
            ++pos;
    }
    return starts;
}

}  // namespace

std::string_view PageLines::Line(std::int32_t index) const {
    if (index < 0 || index >= Count())
        throw std::out_of_range("no page line " + std::to_string(index));
    const std::size_t start = starts_[static_cast<std::size_t>(index)];
    std::size_t end = starts_[static_cast<std::size_t>(index) + 1];
    // A line holds no CR or LF: the ones before the next start are its line break.
    while (end > start && (bytes_[end - 1] == '\r' || bytes_[end - 1] == '\n'))
        --end;
    return std::string_view(bytes_).substr(start, end - start);
}

void PageLines::Clear() {
    bytes_.clear();
    starts_.assign(1, 0);
}

void LoadPageLines(PageLines& lines, const std::filesystem::path& path) {
    std::string bytes = ReadWholeFile(path);
    if (const auto nul = bytes.find('\0'); nul != std::string::npos)
        bytes.resize(nul);

    std::vector<std::uint32_t> starts = LineStarts(bytes);
    starts.push_back(static_cast<std::uint32_t>(bytes.size()));

    lines.bytes_ = std::move(bytes);
    lines.starts_ = std::move(starts);
}

}  // namespace kestrova
