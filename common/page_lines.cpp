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
        throw PageFileError("cannot open " + PathText(path) + ": " + std::strerror(errno));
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
    throw PageFileError("cannot read " + PathText(path));
}

// Whether a line starts right after data[at]: a line runs up to the next CR or LF, and CR LF,
// a lone CR and a lone LF each end one. Asked for every byte but the last, which nothing
// follows (a last line break adds no line).
bool StartsALineAfter(std::string_view data, std::size_t at) {
    const char c = data[at];
    return c == '\n' || (c == '\r' && data[at + 1] != '\n');
}

// The offset of every line's first byte. Two plain passes over the bytes, one counting, one
// filling exactly the room counted: a page of nothing but line breaks costs no more per byte
// than one of long lines.
std::vector<std::uint32_t> LineStarts(std::string_view data) {
    std::vector<std::uint32_t> starts;
    if (data.empty())
        return starts;
    std::size_t count = 1;
    for (std::size_t at = 0; at + 1 < data.size(); ++at)
        count += StartsALineAfter(data, at) ? 1 : 0;
    starts.reserve(count + 1);
    starts.push_back(0);
    for (std::size_t at = 0; at + 1 < data.size(); ++at) {
        if (StartsALineAfter(data, at))
            starts.push_back(static_cast<std::uint32_t>(at + 1));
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
