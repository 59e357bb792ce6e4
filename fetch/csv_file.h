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

#include "fetch/locked_file.h"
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
    // Opens the file for a run without changing it (creating it when missing) and locks it for
    // as long as this object lives: a second run on the same file, in any process, is refused
    // with kOutputBusyError. Otherwise `error` gets the system's text and its kind.
    static std::optional<CsvFile> Open(const std::filesystem::path& path, OutputOpenError& error);
    // Writes to a borrowed stream (standard output): no lock, never closed here.
    static CsvFile OnStream(std::FILE* stream);

    // Empties the file and writes the header: the old content stays until this call.
    // Each line reaches the file before the call returns, so a crash loses at most one row; a
    // line that cannot be written whole (a full disk) is cut off again before the call raises.
    void WriteHeader();
    // Writes the header first when it is not written yet.
    void WriteRow(const SpotRecord& record);
    bool HeaderWritten() const { return headerWritten_; }
    // Closes the file (a file this object created and never wrote is removed again); later
    // writes raise CsvWriteError. Raises when the last bytes fail.
    void Close();

  private:
    CsvFile(std::optional<LockedFile> file, std::FILE* stream, std::filesystem::path name);
    void WriteLine(const std::string& line);
    void CutBackToWholeLines();

    std::optional<LockedFile> file_;
    std::FILE* stream_ = nullptr;  // the borrowed stream, when not writing a file of its own
    std::filesystem::path name_;   // the file's path, or what the stream stands for
    bool headerWritten_ = false;
    std::uintmax_t wholeLinesBytes_ = 0;  // the file's size after the last line written whole
};

}  // namespace kestrova
