// The output CSV file: CP932 fields, each in double quotes, CR LF after every line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "fetch/spot_page.h"

namespace kestrova {

// Raised when a line cannot be written (disk full, the file's device gone...).
class CsvWriteError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// One CSV line: every field quoted, a double quote inside a field doubled, CR LF at the end.
std::string CsvLine(std::span<const std::string> fields);

class CsvFile {
  public:
    // Creates or truncates the file; nothing when it cannot be opened for writing.
    static std::optional<CsvFile> Create(const std::filesystem::path& path);

    // Each line reaches the file before the call returns, so a crash loses at most one row; a
    // line that cannot be written whole (a full disk) is cut off again before the call raises.
    void WriteHeader();
    void WriteRow(const SpotRecord& record);
    // Closes the file; later writes raise CsvWriteError. Raises when the last bytes fail.
    void Close();

  private:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    CsvFile(std::FILE* file, std::filesystem::path path) : file_(file), path_(std::move(path)) {}
    void WriteLine(const std::string& line);

    std::unique_ptr<std::FILE, FileCloser> file_;
    std::filesystem::path path_;
    std::uintmax_t wholeLinesBytes_ = 0;  // the file's size after the last line written whole
};

}  // namespace kestrova
