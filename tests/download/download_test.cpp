// The download keeps its contract, run here in this process against the simulated site and the
// hostile server on loopback; and a file a full disk cannot take.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "download/download.h"
#include "download/download_retry.h"
#include "tests/download/download_contract.h"
#include "tests/support/delayed_stop.h"
#include "tests/support/sample_body.h"
#include "testsite/site_server.h"

namespace kestrova::test {
namespace {

using Clock = std::chrono::steady_clock;

// Sets environment variables while it lives, and unsets them after.
class ScopedVariables {
  public:
    // An empty value leaves names_ empty, so neither the constructor nor the destructor touches
    // the environment.
    ScopedVariables(std::span<const char* const> names, const std::string& value)
        : names_(value.empty() ? std::span<const char* const>() : names) {
        for (const char* name : names_)
            setenv(name, value.c_str(), 1);
    }
    ~ScopedVariables() {
        for (const char* name : names_)
            unsetenv(name);
    }
    // A copy's destructor would unset the variables while the other object still needs them.
    ScopedVariables(const ScopedVariables&) = delete;
    ScopedVariables& operator=(const ScopedVariables&) = delete;

  private:
    // A view, not a copy: the array of names must outlive this object, as the constants passed
    // below do.
    std::span<const char* const> names_;
};

AttemptOutcome AttemptHere(const ContractRequest& request, const std::filesystem::path& file) {
    const ScopedVariables proxies(kProxyVariables, request.environmentProxy);
    const ScopedVariables exemptions(kNoProxyVariables, request.environmentNoProxy);
    const Clock::time_point start = Clock::now();
    std::optional<Clock::time_point> stoppedAt;
    StopCheck stopRequested;
    if (request.stopAfter) {
        // Captures locals by reference, so it must not be called once this function has returned.
        stopRequested = [&] {
            if (Clock::now() - start < *request.stopAfter)
                return false;
            // Keeps the first moment only, since a later check would make the stop look quicker.
            // With stopAfter at 200 ms, a first check past it at 210 ms and the return at 250 ms,
            // stopToEnd is 40 ms.
            if (!stoppedAt)
                stoppedAt = Clock::now();
            return true;
        };
    }
    AttemptOutcome outcome;
    if (request.retries) {
        // The retries wait on a run's stop, raised here when the case's time has come.
        DelayedStop delayed(request.stopAfter);
        outcome.result =
            DownloadWithRetries(request.download, file, delayed.stop, *request.retries);
        // Here the stop moment comes from the helper, as stopRequested is not passed to the
        // retries.
        stoppedAt = delayed.Finish();
    } else {
        outcome.result = DownloadToFile(request.download, file, stopRequested);
    }
    // Without a recorded stop, as when the download ends before stopAfter, stopToEnd stays empty.
    if (stoppedAt) {
        outcome.stopToEnd =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - *stoppedAt);
    }
    return outcome;
}

class DownloadContractHere : public ::testing::TestWithParam<ContractCase> {};

TEST_P(DownloadContractHere, Kept) {
    RunContractCase(GetParam(), AttemptHere);
}

// Makes one test of each case in the shared table, with AttemptHere as the way to attempt it.
INSTANTIATE_TEST_SUITE_P(Download, DownloadContractHere, ::testing::ValuesIn(DownloadContract()),
                         ContractCaseName);

TEST(DownloadStore, AFileThatCannotTakeTheBodyIsNoSiteFailure) {
    // On Linux this device opens normally but fails every write with "no space left".
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    testsite::SiteServer site{nullptr};
    // The site serves an ordinary page, so the failure can come only from storing it.
    site.ServeBody("/page", SampleBody(30'000));
    EXPECT_EQ(DownloadToFile({site.Url("/page"), {}, {}}, "/dev/full", {}).status,
              DownloadStatus::StoreFailed);
}

}  // namespace
}  // namespace kestrova::test
