#include "common/page_lines.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>
#include <string_view>

#include "common/path_text.h"

namespace kestrova {
namespace {

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw PageFileError("cannot open " + PathText(path) + ": " + std::strerror(errno));
    }
    // Read in large pieces: a page is read once per download, straight after it arrived.
    std::string bytes;
    try {
        char buffer[64 * 1024];
        while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
            bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
        }
        if (!in.bad())
            return bytes;
    } catch (const std::exception&) {
        // the stream reports some read errors (a folder, an I/O error) by throwing
    }
    throw PageFileError("cannot read " + PathText(path));
}

}  // namespace

void LoadPageLines(PageLines& lines, const std::filesystem::path& path) {
    const std::string bytes = ReadWholeFile(path);
    std::string_view data(bytes);
    if (const auto nul = data.find('\0'); nul != std::string_view::npos)
        data = data.substr(0, nul);

    lines.Clear();
    lines.lines_.reserve(static_cast<std::size_t>(std::count(data.begin(), data.end(), '\n')) + 1);
    // The next CR and the next LF are each looked up with memchr and kept until passed.
    std::size_t nextCr = std::min(data.find('\r'), data.size());
    std::size_t nextLf = std::min(data.find('\n'), data.size());
    std::size_t pos = 0;
    while (pos < data.size()) {
        if (nextCr < pos)
            nextCr = std::min(data.find('\r', pos), data.size());
        if (nextLf < pos)
            nextLf = std::min(data.find('\n', pos), data.size());
        const std::size_t end = std::min(nextCr, nextLf);
        lines.lines_.emplace_back(data.substr(pos, end - pos));
        pos = end;
        if (pos < data.size() && data[pos] == '\r')
            ++pos;
        if (pos < data.size() && data[pos] == '\n')
            ++pos;
    }
}

}  // namespace kestrova
