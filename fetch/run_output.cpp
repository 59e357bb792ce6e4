#include "fetch/run_output.h"

#include <optional>
#include <utility>

#include "fetch/csv_file.h"
#include "fetch/workbook_file.h"

namespace kestrova {

std::unique_ptr<RunOutput> OpenRunOutput(const EngineSettings& settings, OutputOpenError& error) {
    if (settings.outputFormat == OutputFormat::Workbook) {
        if (settings.outputStream != nullptr) {
            error = {RunError::OutputNotOpened, "a workbook cannot be written to a stream"};
            return nullptr;
        }
        return WorkbookFile::Open(settings.outputPath, error);
    }
    if (settings.outputStream != nullptr)
        return std::make_unique<CsvFile>(CsvFile::OnStream(settings.outputStream));
    // With a journal, the journal's lock keeps other runs off a path that has no file yet.
    std::optional<CsvFile> csv =
        CsvFile::Open(settings.outputPath, error, !settings.journalFolder.empty());
    if (!csv)
        return nullptr;
    return std::make_unique<CsvFile>(std::move(*csv));
}

}  // namespace kestrova
