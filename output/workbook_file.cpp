#include "output/workbook_file.h"

#include <array>
#include <system_error>
#include <utility>

#include "common/cp932.h"
#include "common/path_text.h"
#include "common/process_state.h"
#include "output/staged_file.h"

namespace kestrova {
namespace {

void RemoveFile(const std::filesystem::path& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

}  // namespace

WorkbookFile::WorkbookFile(OpenedHere, std::optional<LockedFile> target,
                           std::filesystem::path targetPath, std::filesystem::path staged)
    : target_(std::move(target)), targetPath_(std::move(targetPath)), staged_(std::move(staged)) {}

Result<std::unique_ptr<WorkbookFile>> WorkbookFile::Open(const std::filesystem::path& path,
                                                         bool newFileOnlyAtEnd) {
    Result<LockedFile> locked = LockedFile::Open(FileBehindLinks(path));
    if (!locked)
        return locked.Error();
    std::optional<LockedFile> target = std::move(locked).Value();
    const std::filesystem::path targetPath = target->Path();
    // Only now, with the lock held, is every staged file of this target a leftover.
    RemoveStagedFilesOfEndedRuns(targetPath);
    std::filesystem::path staged = StagedPathFor(targetPath, CurrentProcessId());
    if (const Result<void> made = LockedFile::CreateEmpty(staged); !made) {
        (void)target->Close(target->Created());
        return made.Error();
    }
    // The file could be made, so the folder takes it: it is made again by the rename at the end.
    if (newFileOnlyAtEnd && target->Created()) {
        (void)target->Close(true);
        target.reset();
    }
    auto workbook = std::make_unique<WorkbookFile>(OpenedHere{}, std::move(target), targetPath,
                                                   std::move(staged));
    try {
        workbook->sheet_.emplace(workbook->staged_, kSpotColumnCount, spot_column::kPageUrl);
    } catch (const RunFailure& failure) {
        // The destructor removes the staged file and a target made here.
        return Problem{RunError::OutputNotOpened, failure.what()};
    }
    return workbook;
}

WorkbookFile::~WorkbookFile() {
    Discard();
}

void WorkbookFile::WriteHeader() {
    std::array<std::string, kSpotColumnCount> names;
    for (std::size_t column = 0; column < names.size(); ++column)
        names[column] = Cp932ToUtf8(CsvHeaderNames()[column]);
    sheet_->AddHeader(names);
    headerWritten_ = true;
}

void WorkbookFile::WriteRow(const SpotRecord& record) {
    if (!sheet_)
        throw RunFailure(RunError::OutputNotWritten,
                         "cannot write " + PathText(staged_) + ": the workbook is closed");
    if (!headerWritten_)
        WriteHeader();
    sheet_->AddRow(record.cells);
    textsCut_ = sheet_->CellsCut();
}

void WorkbookFile::Finish(OutputEnd end) {
    if (!sheet_)
        return;
    if (end == OutputEnd::Discard) {
        Discard();
        return;
    }
    try {
        if (!headerWritten_)
            WriteHeader();
        sheet_->Close();
    } catch (const RunFailure& failure) {
        FailKeeping(failure.what());
    }
    sheet_.reset();
    const Result<void> placed =
        target_ ? PutInPlace(staged_, *target_) : PutInPlaceOfNew(staged_, targetPath_);
    if (!placed)
        FailKeeping("cannot put the workbook in place of " + PathText(targetPath_) + ": " +
                    placed.Error().text);
    target_.reset();
}

// The old file stays as it was; a workbook that could not be finished leaves nothing behind.
void WorkbookFile::FailKeeping(const std::string& reason) {
    Discard();
    throw RunFailure(RunError::OutputNotKept, reason);
}

void WorkbookFile::Discard() noexcept {
    sheet_.reset();
    RemoveFile(staged_);
    if (!target_)
        return;
    // A target this run made and that never became a workbook goes, still locked where it is
    // still open.
    const bool created = target_->Created();
    const std::filesystem::path target = target_->Path();
    if (target_->Stream() != nullptr)
        (void)target_->Close(created);
    else if (created)
        RemoveFile(target);
    target_.reset();
}

}  // namespace kestrova
