// The parts of a download attempt that do not depend on the HTTP library, for every backend:
// the body stored as the site's text, and the time bounds watched while the answer arrives.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "download/download.h"

namespace kestrova {

// Every request carries exactly this user-agent and these four header lines, whatever the
// backend; the site's pages are served for this browser.
inline constexpr const char* kUserAgent =
    "Mozilla/5.0 (Windows NT 6.2; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/52.0.2743.116 Safari/537.36 Edge/15.15063";
inline constexpr const char* kRequestHeaders[] = {
    "Accept: text/html, application/xhtml+xml, image/jxr, */*",
    "Accept-Language: ja-JP",
    "Connection: Keep-Alive",
    "Content-Encoding: gzip",
};

// Stores the body as the site's text: in 1000-byte blocks counted from the body's start, each
// block cut at its first NUL byte. The file is created when the first body byte arrives.
class BlockFileWriter {
  public:
    explicit BlockFileWriter(std::filesystem::path path) : path_(std::move(path)) {}

    // Takes the next bytes of the body; false once they exceed `maxBytes` in total.
    bool Take(std::string_view bytes, std::int64_t maxBytes);
    // After a complete transfer: an empty body still leaves an (empty) file.
    void FinishComplete();
    void Close();
    // Closes the file and removes it: a failed download leaves nothing to be read as a page.
    void Discard();

    std::int64_t Received() const { return received_; }
    bool Failed() const { return failed_; }  // the file could not be created or written

  private:
    void Open();
    void Store(std::string_view part);

    std::filesystem::path path_;
    std::ofstream file_;
    std::int64_t received_ = 0;
    bool blockCut_ = false;
    bool opened_ = false;
    bool failed_ = false;
};

// The time bounds of one attempt, fed with every byte that arrives (headers and body).
class TransferWatch {
  public:
    explicit TransferWatch(const DownloadLimits& limits);

    void Arrived(std::size_t bytes);
    // The failure for the bound the attempt has gone past; nothing while it is within them.
    std::optional<DownloadResult> Exceeded();

  private:
    using Clock = std::chrono::steady_clock;

    DownloadLimits limits_;
    Clock::time_point start_ = Clock::now();
    Clock::time_point lastByte_ = start_;
    Clock::time_point windowStart_ = start_;
    std::int64_t windowBytes_ = 0;
};

}  // namespace kestrova
