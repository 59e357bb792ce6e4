#include "download/download_parts.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "download/download_reason.h"

namespace kestrova {
namespace {

constexpr std::size_t kBlockSize = 1000;

// An encoding that leaves the body as it is: none, or "identity" (in any case, any blanks).
bool IsIdentity(std::string_view encoding) {
    while (!encoding.empty() && (encoding.front() == ' ' || encoding.front() == '\t'))
        encoding.remove_prefix(1);
    while (!encoding.empty() && (encoding.back() == ' ' || encoding.back() == '\t'))
        encoding.remove_suffix(1);
    constexpr std::string_view kIdentity = "identity";
    return encoding.empty() || (encoding.size() == kIdentity.size() &&
                                std::equal(encoding.begin(), encoding.end(), kIdentity.begin(),
                                           [](char a, char b) { return (a | 0x20) == b; }));
}

}  // namespace

bool BlockFileWriter::Take(std::string_view bytes, std::int64_t maxBytes) {
    const auto room = static_cast<std::size_t>(std::max<std::int64_t>(0, maxBytes - received_));
    const bool fits = bytes.size() <= room;
    bytes = bytes.substr(0, std::min(bytes.size(), room));
    if (!bytes.empty() && !opened_)
        Open();
    while (!bytes.empty()) {
        // received_ counts arriving bytes, also those a NUL drops, so blocks follow the body and
        // not the file. At 1990, 30 new bytes split into 10 that fill the block and 20 that start
        // the next.
        const std::size_t inBlock = static_cast<std::size_t>(received_ % kBlockSize);
        const std::size_t take = std::min(bytes.size(), kBlockSize - inBlock);
        if (inBlock == 0)
            blockCut_ = false;
        if (!blockCut_)
            Store(bytes.substr(0, take));
        received_ += static_cast<std::int64_t>(take);
        bytes.remove_prefix(take);
    }
    return fits;
}

void BlockFileWriter::FinishComplete() {
    // An empty body never opened the file in Take; opening it here leaves an empty file.
    if (!opened_)
        Open();
    Close();
}

void BlockFileWriter::Close() {
    if (file_) {
        failed_ = std::fclose(file_.release()) != 0 || failed_;
    }
}

void BlockFileWriter::Discard() {
    Close();
    // Only a file of our own: the path may name a device or a folder that must stay.
    std::error_code ec;
    // symlink_status does not follow a link, so a link at the path stays as well.
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path_, ec)))
        std::filesystem::remove(path_, ec);
}

void BlockFileWriter::Open() {
    opened_ = true;
    std::error_code ec;
    const std::filesystem::file_status there = std::filesystem::symlink_status(path_, ec);
    if (std::filesystem::is_regular_file(there) || std::filesystem::is_symlink(there))
        std::filesystem::remove(path_, ec);
    file_ = OpenOwnFile(path_, OwnFileMode::CreateNew).file;
    failed_ = failed_ || !file_;
}

// Writes the bytes up to the first NUL; a NUL drops the rest of the current block.
void BlockFileWriter::Store(std::string_view part) {
    const std::size_t nul = part.find('\0');
    if (nul != std::string_view::npos) {
        part = part.substr(0, nul);
        blockCut_ = true;
    }
    if (!file_ || part.empty())
        return;
    failed_ = std::fwrite(part.data(), 1, part.size(), file_.get()) != part.size() || failed_;
}

std::optional<DownloadResult> RefusedHead(const AnswerHead& head) {
    if (head.headerBytes > kMaxHeaderBytes)
        return failed::HeadersTooLarge(kMaxHeaderBytes);
    const bool whole = head.status >= 200 && head.status <= 299;
    if (whole && !IsIdentity(head.contentEncoding))
        return failed::UnaskedEncoding();
    return std::nullopt;
}

bool IsFollowedRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

TransferWatch::TransferWatch(const DownloadLimits& limits, Clock::time_point attemptStart)
    : limits_(limits), start_(attemptStart) {}

void TransferWatch::Arrived(std::size_t bytes) {
    lastByte_ = Clock::now();
    windowBytes_ += static_cast<std::int64_t>(bytes);
}

std::optional<DownloadResult> TransferWatch::Exceeded() {
    const Clock::time_point now = Clock::now();
    if (!silenceTold_ && limits_.silenceTold && now - lastByte_ >= limits_.silenceNotice) {
        silenceTold_ = true;
        limits_.silenceTold(lastByte_);
    }
    if (now - start_ >= limits_.totalTimeout)
        return failed::TotalTime(limits_);
    if (now - lastByte_ >= limits_.stallTimeout)
        return failed::NoData(limits_);
    // The average is taken over consecutive windows, each starting where the last one ended.
    if (now - windowStart_ >= limits_.lowSpeedWindow) {
        const auto windowMs = static_cast<std::int64_t>(limits_.lowSpeedWindow.count());
        if (windowBytes_ * 1000 < limits_.lowSpeedBytesPerSecond * windowMs)
            return failed::LowSpeed(limits_);
        windowStart_ = now;
        windowBytes_ = 0;
    }
    return std::nullopt;
}

}  // namespace kestrova
