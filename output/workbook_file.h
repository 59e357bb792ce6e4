// The output Excel workbook (.xlsx): one worksheet with the 17 header names in a bold, frozen row
// with an autofilter, then one row per spot in the CSV file's order, every cell the field as the
// site wrote it (the record's cells: characters CP932 lacks included) as a text cell, so nothing
// is ever read as a number, a date or a formula; the page URL is a link to itself. The workbook is
// assembled in a staged file beside the target and put in its place when the run ends, so an
// existing workbook is never seen half-written; the target is locked for the run like the CSV file.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "output/locked_file.h"
#include "output/run_output.h"
#include "output/workbook_sheet.h"

namespace kestrova {

class WorkbookFile : public RunOutput {
    struct OpenedHere {};  // only Open() makes one

  public:
    // Locks `path` for the run (a missing file is created, and removed again unless the run
    // keeps a workbook), clears away what killed runs left beside it and makes this run's staged
    // file. The problem when that fails (the system's text and its kind) or another run is
    // writing the file (kOutputBusyError, OutputBusy). With `newFileOnlyAtEnd` (the run's
    // journal keeps other runs off the path) a missing file is not left made meanwhile: it
    // appears only when the workbook is put in place, so a killed run leaves none.
    static Result<std::unique_ptr<WorkbookFile>> Open(const std::filesystem::path& path,
                                                      bool newFileOnlyAtEnd = false);
    WorkbookFile(OpenedHere, std::optional<LockedFile> target, std::filesystem::path targetPath,
                 std::filesystem::path staged);
    // Discards the workbook when it was not finished.
    ~WorkbookFile() override;
    WorkbookFile(const WorkbookFile&) = delete;
    WorkbookFile& operator=(const WorkbookFile&) = delete;

    void WriteRow(const SpotRecord& record) override;
    bool HeaderWritten() const override { return headerWritten_; }
    // Keep writes the workbook and puts it in the target's place; Discard removes the staged
    // file and leaves the target as it was.
    void Finish(OutputEnd end) override;
    std::int64_t TextsCut() const override { return textsCut_; }

  private:
    void WriteHeader();
    void Discard() noexcept;
    [[noreturn]] void FailKeeping(const std::string& reason);

    std::optional<LockedFile> target_;  // none for a new file made only at the end
    std::filesystem::path targetPath_;
    std::filesystem::path staged_;
    std::optional<WorkbookSheet> sheet_;
    bool headerWritten_ = false;
    std::int64_t textsCut_ = 0;  // kept when the sheet goes
};

}  // namespace kestrova
