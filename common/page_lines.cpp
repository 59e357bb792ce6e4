#include "common/page_lines.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace kestrova {
namespace {

std::string ReadWholeFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw PageFileError("cannot open " + path.string() + ": " + std::strerror(errno));
    }
    try {
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.bad())
            return bytes;
    } catch (const std::exception&) {
        // the stream reports some read errors (a folder, an I/O error) by throwing
    }
    throw PageFileError("cannot read " + path.string());
}

}  // namespace

void LoadPageLines(PageLines& lines, const std::filesystem::path& path) {
    const std::string bytes = ReadWholeFile(path);
    std::string_view data(bytes);
    if (const auto nul = data.find('\0'); nul != std::string_view::npos)
        data = data.substr(0, nul);

    lines.Clear();
    std::size_t pos = 0;
    while (pos < data.size()) {
        std::size_t end = data.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = data.size();
        lines.lines_.emplace_back(data.substr(pos, end - pos));
        pos = end;
        if (pos < data.size() && data[pos] == '\r')
            ++pos;
        if (pos < data.size() && data[pos] == '\n')
            ++pos;
    }
}

}  // namespace kestrova
