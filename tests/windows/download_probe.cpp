// download_probe URL FOLDER NAME [--stop-after MS] [--connect MS] [--stall MS] [--total MS]
//                [--low-window MS] [--low-rate N] [--max-bytes N] [--redirects N] [--proxy URL]
//                [--retry-waits MS,MS]
// One attempt of the Windows build's download (with --retry-waits: up to three, through the
// retry layer), for the tests that run it under Wine against the simulated site on loopback.
// The arguments are read from the wide command line, so a Japanese URL arrives whole; NAME
// "japanese" stands for a Japanese file name built from UTF-16 here. Prints one line:
//   status=<Complete|Failed|Stopped|StoreFailed> retryable=<0|1> http=<n> stop_to_end_ms=<n>
//   reason=<text>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/path_text.h"
#include "download/download.h"
#include "download/download_retry.h"
#include "tests/support/delayed_stop.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* StatusName(kestrova::DownloadStatus status) {
    switch (status) {
        case kestrova::DownloadStatus::Complete:
            return "Complete";
        case kestrova::DownloadStatus::Stopped:
            return "Stopped";
        case kestrova::DownloadStatus::StoreFailed:
            return "StoreFailed";
        default:
            return "Failed";
    }
}

bool ApplyOption(std::string_view name, long long value, kestrova::DownloadLimits& limits,
                 long long& stopAfterMs) {
    const std::chrono::milliseconds ms(value);
    if (name == "--stop-after")
        stopAfterMs = value;
    else if (name == "--connect")
        limits.connectTimeout = ms;
    else if (name == "--stall")
        limits.stallTimeout = ms;
    else if (name == "--total")
        limits.totalTimeout = ms;
    else if (name == "--max-bytes")
        limits.maxBodyBytes = value;
    else if (name == "--low-window")
        limits.lowSpeedWindow = ms;
    else if (name == "--low-rate")
        limits.lowSpeedBytesPerSecond = value;
    else if (name == "--redirects")
        limits.maxRedirects = static_cast<int>(value);
    else
        return false;
    return true;
}

std::string Utf8(const wchar_t* wide) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
    text.resize(std::strlen(text.c_str()));
    return text;
}

}  // namespace

int wmain(int argc, wchar_t** wideArgv) {
    std::vector<std::string> texts;
    for (int i = 0; i < argc; ++i)
        texts.push_back(Utf8(wideArgv[i]));
    std::vector<const char*> argv;
    for (const std::string& text : texts)
        argv.push_back(text.c_str());
    if (argc < 4 || (argc - 4) % 2 != 0) {
        std::fprintf(stderr, "usage: download_probe URL FOLDER NAME [--option VALUE]...\n");
        return 2;
    }
    kestrova::DownloadRequest request;
    request.url = argv[1];
    long long stopAfterMs = -1;
    std::optional<kestrova::RetryWaits> retryWaits;
    for (int i = 4; i + 1 < argc; i += 2) {
        if (std::string_view(argv[i]) == "--proxy") {
            request.proxy = argv[i + 1];
            continue;
        }
        if (std::string_view(argv[i]) == "--retry-waits") {
            const char* second = std::strchr(argv[i + 1], ',');
            retryWaits = kestrova::RetryWaits{
                std::chrono::milliseconds(std::atoll(argv[i + 1])),
                std::chrono::milliseconds(second != nullptr ? std::atoll(second + 1) : 0)};
            continue;
        }
        if (!ApplyOption(argv[i], std::atoll(argv[i + 1]), request.limits, stopAfterMs)) {
            std::fprintf(stderr, "download_probe: unknown option %s\n", argv[i]);
            return 2;
        }
    }
    const std::filesystem::path folder = kestrova::PathFromText(argv[2]);
    const std::string_view name = argv[3];
    // 保険代理店一覧.html, spelt in UTF-16.
    const std::filesystem::path path =
        name == "japanese" ? folder / L"\u4FDD\u967A\u4EE3\u7406\u5E97\u4E00\u89A7.html"
                           : folder / kestrova::PathFromText(argv[3]);

    const Clock::time_point start = Clock::now();
    std::atomic<long long> stoppedAtMs{-1};
    const kestrova::StopCheck stopRequested = [&] {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        if (stopAfterMs < 0 || elapsed < stopAfterMs)
            return false;
        long long unset = -1;
        stoppedAtMs.compare_exchange_strong(unset, elapsed);
        return true;
    };
    kestrova::DownloadResult result;
    if (retryWaits) {
        // The retries wait on a run's stop, raised here when the option's time has come.
        kestrova::test::DelayedStop delayed(
            stopAfterMs < 0 ? std::nullopt : std::optional(std::chrono::milliseconds(stopAfterMs)));
        result = kestrova::DownloadWithRetries(request, path, delayed.stop, *retryWaits);
        if (const auto raisedAt = delayed.Finish())
            stoppedAtMs =
                std::chrono::duration_cast<std::chrono::milliseconds>(*raisedAt - start).count();
    } else {
        result = kestrova::DownloadToFile(request, path, stopRequested);
    }
    const auto endMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    std::printf("status=%s retryable=%d http=%d stop_to_end_ms=%lld reason=%s\n",
                StatusName(result.status), result.retryable ? 1 : 0, result.httpStatus,
                stoppedAtMs < 0 ? -1LL : endMs - stoppedAtMs.load(), result.reason.c_str());
    return 0;
}
