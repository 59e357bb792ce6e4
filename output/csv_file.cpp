#include "output/csv_file.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "common/path_text.h"

namespace kestrova {
namespace {

[[noreturn]] void FailWriting(const std::filesystem::path& path, const std::string& reason) {
    throw RunFailure(RunError::OutputNotWritten, "cannot write " + PathText(path) + ": " + reason);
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

CsvFile::CsvFile(std::optional<LockedFile> file, std::FILE* stream, std::filesystem::path name)
    : file_(std::move(file)), stream_(stream), name_(std::move(name)) {}

Result<CsvFile> CsvFile::Open(const std::filesystem::path& path, bool newFileWithHeader) {
    Result<LockedFile> file = LockedFile::Open(path);
    if (!file)
        return file.Error();
    if (!file->Created() || !newFileWithHeader)
        return CsvFile(std::move(file).Value(), nullptr, path);
    // The file could be made: it is made again with the first row.
    (void)file->Close(true);
    CsvFile later(std::nullopt, nullptr, path);
    later.createWithHeader_ = true;
    return later;
}

void CsvFile::CreateFile() {
    Result<LockedFile> file = LockedFile::Open(name_);
    if (!file)
        throw RunFailure(RunError::OutputNotWritten,
                         "cannot create " + PathText(name_) + ": " + file.Error().text);
    file_ = std::move(file).Value();
    createWithHeader_ = false;
}

CsvFile CsvFile::OnStream(std::FILE* stream) {
    return CsvFile(std::nullopt, stream, "standard output");
}

void CsvFile::WriteHeader() {
    if (createWithHeader_)
        CreateFile();
    if (file_) {
        if (const Result<void> cut = file_->CutTo(0); !cut)
            FailWriting(name_, cut.Error().text);
        wholeLinesBytes_ = 0;
    }
    headerWritten_ = true;
    const auto& names = CsvHeaderNames();
    WriteLine(CsvLine(names));
}

void CsvFile::WriteRow(const SpotRecord& record) {
    if (!headerWritten_)
        WriteHeader();
    WriteLine(CsvLine(record.fields));
}

void CsvFile::WriteLine(const std::string& line) {
    std::FILE* out = file_ ? file_->Stream() : stream_;
    if (out == nullptr)
        FailWriting(name_, "the file is closed");
    errno = 0;
    const bool written = std::fwrite(line.data(), 1, line.size(), out) == line.size() &&
                         (file_ || std::fflush(out) == 0);
    if (!written) {
        const int error = errno;
        if (file_)
            CutBackToWholeLines();
        FailWriting(name_, std::strerror(error));
    }
    wholeLinesBytes_ += line.size();
}

// A full disk can take part of a line: cut it off, so the file ends on a whole row.
void CsvFile::CutBackToWholeLines() {
    (void)file_->CutTo(wholeLinesBytes_);
}

void CsvFile::Finish(OutputEnd end) {
    if (end == OutputEnd::Keep && !headerWritten_)
        WriteHeader();
    Close();
}

void CsvFile::Close() {
    stream_ = nullptr;
    createWithHeader_ = false;
    if (!file_)
        return;
    // A file made for a run that never wrote to it is not left behind; it is removed while
    // still locked, so no other run can have started on it.
    const Result<void> closed = file_->Close(file_->Created() && !headerWritten_);
    file_.reset();
    if (!closed)
        FailWriting(name_, closed.Error().text);
}

}  // namespace kestrova
