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
    // `attemptStart`: the whole time bound counts from there (redirects included).
    explicit Exchange(Clock::time_point attemptStart);

    // Routes the request handle's status calls here.
    bool Attach(HINTERNET request);
    DWORD_PTR Context() { return reinterpret_cast<DWORD_PTR>(this); }

    // Called just before a step is issued; WaitForStep then gives its result once it ends.
    void ExpectStep();
    std::optional<StepResult> WaitForStep(std::chrono::milliseconds slice);
    // True once WinHTTP has made its last call for the closed request.
    bool WaitForClosing(std::chrono::milliseconds bound);

    // The response headers are in: `headerBytes` of them count for the speed bound. Gives the
    // bytes received so far: WinHTTP reads the whole head before it tells any, and may read a
    // little of the body along with it.
    std::int64_t HeadersArrived(std::int64_t headerBytes);
    // The failure when a time or speed bound has run out, checked as time passes.
    std::optional<DownloadResult> BoundRunOut(const DownloadLimits& limits);
    AttemptPhase Phase() const;
    // Bytes of the answer seen so far (headers and body).
    std::int64_t BytesSeen() const;
    // The connection ended (a receive found its end) before WinHTTP called the answer whole:
    // in a chunked body, the last chunk never came.
    bool PeerClosed() const;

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
    bool peerClosed_ = false;
    std::unique_ptr<char[]> readBuffer_ = std::make_unique<char[]>(kReadSize);
};

// Answers from the received headers.
int StatusCode(HINTERNET request);               // 0 when unreadable
std::int64_t ContentLength(HINTERNET request);   // -1 when not announced
std::int64_t RawHeaderBytes(HINTERNET request);  // the header block's length
// A header's value as text (ASCII); empty when absent.
std::string HeaderText(HINTERNET request, DWORD what);
// Whether the status line reads "HTTP/1.x NNN ...": WinHTTP takes any line with a three-byte
// word after a blank for one.
bool HasHttpStatusLine(HINTERNET request);
std::string RetryAfter(HINTERNET request);  // as it came; empty when absent

}  // namespace kestrova::winhttp
