// The output CSV file: CP932 fields, each in double quotes, CR LF after every line.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "output/locked_file.h"
#include "output/run_output.h"
#include "site/spot_page.h"

namespace kestrova {

// One CSV line: every field quoted, a double quote inside a field doubled, CR LF at the end.
std::string CsvLine(std::span<const std::string> fields);

class CsvFile : public RunOutput {
  public:
    // Opens the file for a run without changing it and locks it for as long as this object
    // lives: a second run on the same file, in any process, is refused with kOutputBusyError;
    // any other failure gives the system's text and its kind. With `newFileWithHeader` (the run's
    // journal keeps other runs off the path meanwhile), a missing file is tried (made and removed
    // again) and made for good only with the header, so that a run killed before its first row
    // leaves no file behind.
    static Result<CsvFile> Open(const std::filesystem::path& path, bool newFileWithHeader = false);
    // Writes to a borrowed stream (standard output): no lock, never closed here.
    static CsvFile OnStream(std::FILE* stream);

    // Empties the file and writes the header: the old content stays until this call.
    // Each line reaches the file before the call returns, so a crash loses at most one row; a
    // line that cannot be written whole (a full disk) is cut off again before the call raises
    // RunFailure (OutputNotWritten).
    void WriteHeader();
    // Writes the header first when it is not written yet.
    void WriteRow(const SpotRecord& record) override;
    bool HeaderWritten() const override { return headerWritten_; }
    // Closes the file (a file this object created and never wrote is removed again); later
    // writes raise RunFailure (OutputNotWritten), as do last bytes that fail.
    void Close();
    // Keep writes the header when no line is written yet; both then close the file. The rows
    // are written in place, so once written they stay.
    void Finish(OutputEnd end) override;

  private:
    CsvFile(std::optional<LockedFile> file, std::FILE* stream, std::filesystem::path name);
    void CreateFile();
    void WriteLine(const std::string& line);
    void CutBackToWholeLines();

    std::optional<LockedFile> file_;
    std::FILE* stream_ = nullptr;  // the borrowed stream, when not writing a file of its own
    std::filesystem::path name_;   // the file's path, or what the stream stands for
    bool headerWritten_ = false;
    bool createWithHeader_ = false;       // the file is new: made when the header is written
    std::uintmax_t wholeLinesBytes_ = 0;  // the file's size after the last line written whole
};

}  // namespace kestrova
