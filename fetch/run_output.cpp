#include "fetch/run_output.h"

#include <optional>
#include <utility>

#include "fetch/csv_file.h"
#include "fetch/workbook_file.h"

namespace kestrova {

namespace {

// A named pipe takes rows only while something reads it, and a run cannot start it afresh, keep
// its old content or resume it: it is refused (standard output is the way to feed a pipe).
bool IsPipeOrSocket(const std::filesystem::path& path) {
    std::error_code ignored;
    const std::filesystem::file_type type = std::filesystem::status(path, ignored).type();
    return type == std::filesystem::file_type::fifo || type == std::filesystem::file_type::socket;
}

}  // namespace

std::unique_ptr<RunOutput> OpenRunOutput(const EngineSettings& settings, OutputOpenError& error) {
    if (settings.outputStream == nullptr && IsPipeOrSocket(settings.outputPath)) {
        error = {RunError::OutputNotAFile, "it is a named pipe or a socket, not a regular file"};
        return nullptr;
    }
    // With a journal, the journal's lock keeps other runs off a path that has no file yet, so a
    // new output file need not be made until it has something to keep.
    const bool journalHoldsPath = !settings.journalFolder.empty();
    if (settings.outputFormat == OutputFormat::Workbook) {
        if (settings.outputStream != nullptr) {
            error = {RunError::OutputNotOpened, "a workbook cannot be written to a stream"};
            return nullptr;
        }
        return WorkbookFile::Open(settings.outputPath, error, journalHoldsPath);
    }
    if (settings.outputStream != nullptr)
        return std::make_unique<CsvFile>(CsvFile::OnStream(settings.outputStream));
    std::optional<CsvFile> csv = CsvFile::Open(settings.outputPath, error, journalHoldsPath);
    if (!csv)
        return nullptr;
    return std::make_unique<CsvFile>(std::move(*csv));
}

}  // namespace kestrova
