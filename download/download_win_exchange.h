// What WinHTTP's status callback shares with the thread that drives a download: the result of
// the step in flight, the attempt's phase and its byte clock.
#pragma once

#include <windows.h>
#include <winhttp.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "download/download.h"
#include "download/download_win_reason.h"

namespace kestrova::winhttp {

struct InternetCloser {
    void operator()(HINTERNET handle) const { WinHttpCloseHandle(handle); }
};
using InternetHandle = std::unique_ptr<void, InternetCloser>;

struct StepResult {
    bool succeeded = false;
    DWORD bytes = 0;  // of a read
    DWORD error = 0;  // of a failed step
};

class Exchange {
  public:
    using Clock = std::chrono::steady_clock;
    explicit Exchange(Clock::time_point start);

    // Routes the request handle's status calls here.
    bool Attach(HINTERNET request);
    DWORD_PTR Context() { return reinterpret_cast<DWORD_PTR>(this); }

    // Called just before a step is issued; WaitForStep then gives its result once it ends.
    void ExpectStep();
    std::optional<StepResult> WaitForStep(std::chrono::milliseconds slice);
    // True once WinHTTP has made its last call for the closed request.
    bool WaitForClosing(std::chrono::milliseconds bound);

    // The response headers are in: `headerBytes` of them count for the speed bound.
    void HeadersArrived(std::int64_t headerBytes);
    // The failure when a time or speed bound has run out, checked as time passes.
    std::optional<DownloadResult> BoundRunOut(const DownloadLimits& limits);
    AttemptPhase Phase() const;
    // Bytes of the answer seen so far (headers and body).
    std::int64_t BytesSeen() const;
    // Redirects followed so far, and whether one of them named a scheme other than http/https.
    int Redirects() const;
    bool RedirectOffScheme() const;

    // The buffer reads land in: it lives as long as the exchange, which outlives any read.
    static constexpr DWORD kReadSize = 16 * 1024;
    char* ReadBuffer() { return readBuffer_.get(); }

  private:
    static void CALLBACK OnStatus(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID info,
                                  DWORD length);
    void Record(DWORD status, LPVOID info, DWORD length);
    void SawBytes(std::int64_t count, Clock::time_point now);

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<StepResult> step_;
    bool closing_ = false;
    AttemptPhase phase_ = AttemptPhase::Connecting;
    bool headersDone_ = false;
    Clock::time_point start_;
    Clock::time_point connectStart_;
    Clock::time_point lastByte_;
    Clock::time_point windowStart_;
    std::int64_t bytes_ = 0;
    std::int64_t windowBytes_ = 0;
    int redirects_ = 0;
    bool redirectOffScheme_ = false;
    std::unique_ptr<char[]> readBuffer_ = std::make_unique<char[]>(kReadSize);
};

// Answers from the received headers.
int StatusCode(HINTERNET request);               // 0 when unreadable
std::int64_t ContentLength(HINTERNET request);   // -1 when not announced
std::int64_t RawHeaderBytes(HINTERNET request);  // the header block's length
std::string RetryAfter(HINTERNET request);       // as it came; empty when absent

}  // namespace kestrova::winhttp
