// Where a run's rows go, behind one small interface so that a run knows no file format: the CSV
// file (csv_file.h) and the Excel workbook (workbook_file.h). Every output opens and locks its
// file for the run without changing it, writes the header with the first row, takes one row at a
// time, and at the end either keeps what the run wrote or leaves the file as it was.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "output/locked_file.h"
#include "output/output_format.h"
#include "site/spot_page.h"

namespace kestrova {

// Raised when the output cannot take a row or cannot be finished (a full disk...).
class OutputWriteError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Raised when a finished output could not be written whole or put in the file's place: nothing
// of the run is kept, and the old file stays as it was.
class OutputNotKeptError : public OutputWriteError {
  public:
    using OutputWriteError::OutputWriteError;
};

enum class OutputEnd {
    // What the run wrote becomes the file: the header alone when the run wrote no row.
    Keep,
    // The file stays as it was before the run, and a file the run made goes again, as far as
    // nothing has been written in place (the CSV file writes its rows in place).
    Discard,
};

class RunOutput {
  public:
    virtual ~RunOutput() = default;

    // Writes the header first when it is not written yet.
    virtual void WriteRow(const SpotRecord& record) = 0;
    // Whether the file's new content has begun.
    virtual bool HeaderWritten() const = 0;
    // Ends the output; no row is taken after it. Raises OutputWriteError when the last bytes
    // cannot be written or the file cannot be put in place.
    virtual void Finish(OutputEnd end) = 0;
    // Texts longer than the format holds, cut to its limit (a workbook cell's 32,767
    // characters); 0 for a format that holds any.
    virtual std::int64_t TextsCut() const { return 0; }
};

// Where a run's rows go: a file in its format, or a borrowed stream (CSV only).
struct OutputTarget {
    std::filesystem::path path;  // ignored when `stream` is set
    OutputFormat format = OutputFormat::Csv;
    std::FILE* stream = nullptr;  // borrowed (standard output): no lock, never closed
    // The run's journal keeps other runs off the path, so a new file need not be made until it
    // has something to keep.
    bool journalHoldsPath = false;
};

// The output `target` names, opened and locked for the run. Nothing when the file cannot be
// opened (`error` gets the system's text and its kind) or another run is writing it
// (kOutputBusyError, OutputBusy).
std::unique_ptr<RunOutput> OpenRunOutput(const OutputTarget& target, OutputOpenError& error);

}  // namespace kestrova
