#include "output/csv_file.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "common/path_text.h"

namespace kestrova {
namespace {

std::string WriteFailure(const std::filesystem::path& path, int error) {
    return "cannot write " + PathText(path) + ": " + std::strerror(error);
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

std::optional<CsvFile> CsvFile::Open(const std::filesystem::path& path, OutputOpenError& error,
                                     bool newFileWithHeader) {
    std::optional<LockedFile> file = LockedFile::Open(path, error);
    if (!file)
        return std::nullopt;
    if (!file->Created() || !newFileWithHeader)
        return CsvFile(std::move(file), nullptr, path);
    // The file could be made: it is made again with the first row.
    (void)file->Close(true);
    CsvFile later(std::nullopt, nullptr, path);
    later.createWithHeader_ = true;
    return later;
}

void CsvFile::CreateFile() {
    OutputOpenError error;
    file_ = LockedFile::Open(name_, error);
    if (!file_)
        throw CsvWriteError("cannot create " + PathText(name_) + ": " + error.text);
    createWithHeader_ = false;
}

CsvFile CsvFile::OnStream(std::FILE* stream) {
    return CsvFile(std::nullopt, stream, "standard output");
}

void CsvFile::WriteHeader() {
    if (createWithHeader_)
        CreateFile();
    if (file_) {
        if (!file_->CutTo(0))
            throw CsvWriteError(WriteFailure(name_, errno));
        wholeLinesBytes_ = 0;
    }
    headerWritten_ = true;
    const auto& names = CsvHeaderNames();
    WriteLine(CsvLine(names));
}

void CsvFile::WriteRow(const SpotRecord& record) {
    if (!headerWritten_)
        WriteHeader();
    WriteLine(CsvLine(record));
}

void CsvFile::WriteLine(const std::string& line) {
    std::FILE* out = file_ ? file_->Stream() : stream_;
    if (out == nullptr)
        throw CsvWriteError("cannot write " + PathText(name_) + ": the file is closed");
    errno = 0;
    const bool written = std::fwrite(line.data(), 1, line.size(), out) == line.size() &&
                         (file_ || std::fflush(out) == 0);
    if (!written) {
        const int error = errno;
        if (file_)
            CutBackToWholeLines();
        throw CsvWriteError(WriteFailure(name_, error));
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
    const bool closed = file_->Close(file_->Created() && !headerWritten_);
    const int error = errno;
    file_.reset();
    if (!closed)
        throw CsvWriteError(WriteFailure(name_, error));
}

}  // namespace kestrova
