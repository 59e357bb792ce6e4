// The parts of a download attempt that are the program's own rather than libcurl's: the body
// stored as the site's text, the checks on an answer's head, and the time bounds watched while
// the answer arrives.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/own_file.h"
#include "download/download.h"

namespace kestrova {

// Every request carries exactly this user-agent and these four header lines; the site's pages
// are served for this browser.
inline constexpr const char* kUserAgent =
    "Mozilla/5.0 (Windows NT 6.2; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/52.0.2743.116 Safari/537.36 Edge/15.15063";
inline constexpr const char* kRequestHeaders[] = {
    "Accept: text/html, application/xhtml+xml, image/jxr, */*",
    "Accept-Language: ja-JP",
    "Connection: Keep-Alive",
    "Content-Encoding: gzip",
};

// An answer's status line and header lines together may not be larger than this. libcurl
// refuses a single header line over 100 KiB by itself; the bound refuses the same answers
// however their lines are cut.
inline constexpr std::int64_t kMaxHeaderBytes = 100 * 1024;

// What an answer's head says, once its headers have ended.
struct AnswerHead {
    int status = 0;
    std::int64_t headerBytes = 0;      // the status line and header lines as received
    std::string_view contentEncoding;  // the Content-Encoding header's value; empty when none
};

// Why an answer with this head cannot be taken: headers over kMaxHeaderBytes, or a page sent
// compressed (the request offers no encoding, so a compressed body would be read as text);
// nothing when it can.
std::optional<DownloadResult> RefusedHead(const AnswerHead& head);

// The statuses whose Location is followed: 301, 302, 303, 307 and 308.
bool IsFollowedRedirect(int status);

// Stores the body as the site's text: in 1000-byte blocks counted from the body's start, each
// block cut at its first NUL byte. The file is created when the first body byte arrives, as a new
// file of the program's own: whatever was at the path goes first, a link itself, never what it
// leads to.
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
    OwnStream file_;  // made new, never through a link (common/own_file.h)
    std::int64_t received_ = 0;
    bool blockCut_ = false;
    bool opened_ = false;
    bool failed_ = false;
};

// The time bounds of one attempt, fed with every byte that arrives (headers and body).
class TransferWatch {
  public:
    using Clock = std::chrono::steady_clock;

    // `attemptStart`: the whole time bound counts from there (redirects included).
    TransferWatch(const DownloadLimits& limits, Clock::time_point attemptStart);

    void Arrived(std::size_t bytes);
    // The failure for the bound the attempt has gone past; nothing while it is within them.
    std::optional<DownloadResult> Exceeded();

  private:
    DownloadLimits limits_;
    Clock::time_point start_;
    Clock::time_point lastByte_ = Clock::now();
    Clock::time_point windowStart_ = lastByte_;
    std::int64_t windowBytes_ = 0;
    bool silenceTold_ = false;
};

}  // namespace kestrova
