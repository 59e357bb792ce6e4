/*
 * Take splits incoming body bytes at block borders and hands Store only blocks not yet cut.
 * received_ counts the body bytes taken, dropped ones included, so borders follow the body and not
 * the file's length. blockCut_ carries a cut from one Take to the next. The caller ends with
 * Finish or Discard, and both close the handle.
 */
#include "common/download_win_file.h"

#include <algorithm>
#include <system_error>

namespace kestrova::winhttp {
namespace {

constexpr std::int64_t kBlockSize = 1000;

std::string SystemText(DWORD error) {
    return std::system_category().message(static_cast<int>(error));
}

}  // namespace

BlockFile::~BlockFile() {
    Close();
}

bool BlockFile::Take(std::string_view bytes, std::int64_t maxBytes) {
    // With received_ at 950 and maxBytes at 1000, 80 new bytes find room for 50: those are still
    // stored, and the result is false.
    const auto room = static_cast<std::size_t>(std::max<std::int64_t>(0, maxBytes - received_));
    const bool fits = bytes.size() <= room;
    bytes = bytes.substr(0, std::min(bytes.size(), room));
    if (!bytes.empty() && file_ == INVALID_HANDLE_VALUE && !Open())
        return false;
    while (!bytes.empty()) {
        const auto inBlock = static_cast<std::size_t>(received_ % kBlockSize);
        const std::size_t take =
            std::min(bytes.size(), static_cast<std::size_t>(kBlockSize) - inBlock);
        // A chunk may end inside a block, so only a border lifts the cut: a NUL at offset 2500
        // drops bytes up to offset 3000, over several calls if need be.
        if (inBlock == 0)
            blockCut_ = false;
        if (!blockCut_ && !Store(bytes.substr(0, take)))
            return false;
        received_ += static_cast<std::int64_t>(take);
        bytes.remove_prefix(take);
    }
    return fits;
}

bool BlockFile::Finish() {
    if (file_ == INVALID_HANDLE_VALUE && !Open())
        return false;
    Close();
    return error_.empty();
}

void BlockFile::Discard() {
    // The file is opened without sharing, so the handle must go before DeleteFileW can succeed.
    Close();
    std::error_code ignored;
    if (!std::filesystem::is_directory(path_, ignored))
        DeleteFileW(path_.c_str());
}

bool BlockFile::Open() {
    file_ = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file_ == INVALID_HANDLE_VALUE) {
        error_ = "cannot create the page file: " + SystemText(GetLastError());
        return false;
    }
    return true;
}

// Writes the bytes up to the first NUL; a NUL drops the rest of the current block.
bool BlockFile::Store(std::string_view part) {
    const std::size_t nul = part.find('\0');
    if (nul != std::string_view::npos) {
        part = part.substr(0, nul);
        blockCut_ = true;
    }
    while (!part.empty()) {
        DWORD written = 0;
        if (!WriteFile(file_, part.data(), static_cast<DWORD>(part.size()), &written, nullptr) ||
            written == 0) {
            error_ = "cannot write the page file: " + SystemText(GetLastError());
            return false;
        }
        part.remove_prefix(written);
    }
    return true;
}

void BlockFile::Close() {
    if (file_ != INVALID_HANDLE_VALUE) {
        CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
    }
}

}  // namespace kestrova::winhttp
