#include "fetch/csv_file.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace kestrova {
namespace {

std::string WriteFailure(const std::filesystem::path& path, int error) {
    return "cannot write " + path.string() + ": " + std::strerror(error);
}

}  // namespace

std::string CsvLine(std::span<const std::string> fields) {
    std::string line;
    for (const std::string& field : fields) {
        if (!line.empty())
            line += ',';
        line += '"';
        for (char c : field) {
            // A doubled quote keeps the field whole in every spreadsheet.
            if (c == '"')
                line += '"';
            line += c;
        }
        line += '"';
    }
    line += "\r\n";
    return line;
}

std::optional<CsvFile> CsvFile::Create(const std::filesystem::path& path) {
    // Binary mode: the line ends are CR LF on every platform, written as such.
#ifdef _WIN32
    std::FILE* file = _wfopen(path.c_str(), L"wb");  // the wide name: never the ANSI code page
#else
    std::FILE* file = std::fopen(path.c_str(), "wb");
#endif
    if (file == nullptr)
        return std::nullopt;
    // Unbuffered: each line goes straight to the file, and a failed one leaves nothing behind
    // in a buffer that closing would try to write again.
    std::setvbuf(file, nullptr, _IONBF, 0);
    return CsvFile(file, path);
}

void CsvFile::WriteHeader() {
    const auto& names = CsvHeaderNames();
    WriteLine(CsvLine(names));
}

void CsvFile::WriteRow(const SpotRecord& record) {
    WriteLine(CsvLine(record));
}

void CsvFile::WriteLine(const std::string& line) {
    if (!file_)
        throw CsvWriteError("cannot write " + path_.string() + ": the file is closed");
    errno = 0;
    if (std::fwrite(line.data(), 1, line.size(), file_.get()) != line.size()) {
        const int error = errno;
        // A full disk can take part of a line: cut it off, so the file ends on a whole row.
        std::error_code ignored;
        std::filesystem::resize_file(path_, wholeLinesBytes_, ignored);
        std::fseek(file_.get(), static_cast<long>(wholeLinesBytes_), SEEK_SET);
        throw CsvWriteError(WriteFailure(path_, error));
    }
    wholeLinesBytes_ += line.size();
}

void CsvFile::Close() {
    if (!file_)
        return;
    errno = 0;
    const bool closed = std::fclose(file_.release()) == 0;
    if (!closed)
        throw CsvWriteError(WriteFailure(path_, errno));
}

}  // namespace kestrova
