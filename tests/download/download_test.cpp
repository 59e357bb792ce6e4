// The libcurl backend keeps the download contract, run here in this process against the
// simulated site and the hostile server on loopback; and a file a full disk cannot take.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <optional>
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

// Names a proxy in every proxy variable while it lives (nothing when `proxy` is empty).
class ProxyEnvironment {
  public:
    explicit ProxyEnvironment(const std::string& proxy) : set_(!proxy.empty()) {
        for (const char* name : kProxyVariables) {
            if (set_)
                setenv(name, proxy.c_str(), 1);
        }
    }
    ~ProxyEnvironment() {
        for (const char* name : kProxyVariables) {
            if (set_)
                unsetenv(name);
        }
    }
    ProxyEnvironment(const ProxyEnvironment&) = delete;
    ProxyEnvironment& operator=(const ProxyEnvironment&) = delete;

  private:
    bool set_;
};

AttemptOutcome AttemptHere(const ContractRequest& request, const std::filesystem::path& file) {
    const ProxyEnvironment environment(request.environmentProxy);
    const Clock::time_point start = Clock::now();
    std::optional<Clock::time_point> stoppedAt;
    StopCheck stopRequested;
    if (request.stopAfter) {
        stopRequested = [&] {
            if (Clock::now() - start < *request.stopAfter)
                return false;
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
        stoppedAt = delayed.Finish();
    } else {
        outcome.result = DownloadToFile(request.download, file, stopRequested);
    }
    if (stoppedAt) {
        outcome.stopToEnd =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - *stoppedAt);
    }
    return outcome;
}

class LibcurlContract : public ::testing::TestWithParam<ContractCase> {};

TEST_P(LibcurlContract, Kept) {
    RunContractCase(GetParam(), Backend::Libcurl, AttemptHere);
}

INSTANTIATE_TEST_SUITE_P(Download, LibcurlContract, ::testing::ValuesIn(DownloadContract()),
                         ContractCaseName);

TEST(DownloadStore, AFileThatCannotTakeTheBodyIsNoSiteFailure) {
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    testsite::SiteServer site{nullptr};
    site.ServeBody("/page", SampleBody(30'000));
    EXPECT_EQ(DownloadToFile({site.Url("/page"), {}, {}}, "/dev/full", {}).status,
              DownloadStatus::StoreFailed);
}

}  // namespace
}  // namespace kestrova::test
