#include "output/run_output.h"

#include <optional>
#include <utility>

#include "output/csv_file.h"
#include "output/workbook_file.h"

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

Result<std::unique_ptr<RunOutput>> OpenRunOutput(const OutputTarget& target) {
    if (target.stream == nullptr && IsPipeOrSocket(target.path))
        return Problem{RunError::OutputNotAFile,
                       "it is a named pipe or a socket, not a regular file"};
    if (target.format == OutputFormat::Workbook) {
        if (target.stream != nullptr)
            return Problem{RunError::OutputNotOpened, "a workbook cannot be written to a stream"};
        Result<std::unique_ptr<WorkbookFile>> workbook =
            WorkbookFile::Open(target.path, target.journalHoldsPath);
        if (!workbook)
            return workbook.Error();
        return std::unique_ptr<RunOutput>(std::move(workbook).Value());
    }
    if (target.stream != nullptr)
        return std::unique_ptr<RunOutput>(
            std::make_unique<CsvFile>(CsvFile::OnStream(target.stream)));
    Result<CsvFile> csv = CsvFile::Open(target.path, target.journalHoldsPath);
    if (!csv)
        return csv.Error();
    return std::unique_ptr<RunOutput>(std::make_unique<CsvFile>(std::move(csv).Value()));
}

}  // namespace kestrova
