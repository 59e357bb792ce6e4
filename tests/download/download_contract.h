// The download contract: one table of cases, each a site set up on loopback, one request and
// what the attempt must give. The Linux build runs it in this process and the Windows build
// under Wine, against the same servers, so the two platforms cannot drift apart.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "download/download.h"
#include "download/download_retry.h"
#include "testsite/hostile_server.h"
#include "testsite/site_server.h"

namespace kestrova::test {

// 保険代理店一覧.html: a page file with a Japanese name.
inline constexpr const char* kJapanesePageName =
    "\xE4\xBF\x9D\xE9\x99\xBA\xE4\xBB\xA3\xE7\x90\x86\xE5\xBA\x97\xE4\xB8\x80\xE8\xA6\xA7.html";
// The environment variables a proxy could be named in; the download must ignore them all.
inline constexpr const char* kProxyVariables[] = {"http_proxy", "HTTP_PROXY", "ALL_PROXY"};
// The ones that would exempt hosts from a proxy; they must not either.
inline constexpr const char* kNoProxyVariables[] = {"no_proxy", "NO_PROXY"};

// The servers a case sets up: the simulated site (nothing but what the case serves), the
// hostile server, and a port where nothing listens.
struct ContractSites {
    testsite::SiteServer site{nullptr};
    testsite::HostileServer hostile{nullptr};
    testsite::ClosedPort closed;
};

// The attempt a case makes.
struct ContractRequest {
    DownloadRequest download;
    std::string fileName = "tmp.dat";  // in the case's own folder; UTF-8
    bool oldPage = true;               // the file holds an earlier page before the attempt
    std::optional<std::chrono::milliseconds> stopAfter;  // the stop check asks to stop then
    std::optional<RetryWaits> retries;  // through DownloadWithRetries with these waits
    std::string environmentProxy;       // when set, every proxy variable names it
    std::string environmentNoProxy;     // when set, every no-proxy variable holds it
};

// What the attempt leaves at the path.
struct FileAfter {
    bool exists = false;
    std::optional<std::string> bytes;
    std::optional<std::uintmax_t> size;
};
FileAfter NoFile();
FileAfter FileWith(std::string bytes);
FileAfter FileOfSize(std::uintmax_t size);

struct ContractResult {
    DownloadStatus status = DownloadStatus::Failed;
    bool retryable = false;
    std::optional<int> httpStatus;      // checked where given
    std::optional<std::string> reason;  // the exact words where given; empty for a whole page
    FileAfter file;
    std::optional<std::size_t> requests;  // the requests both servers received
};

struct ContractCase {
    std::string name;
    std::function<ContractRequest(ContractSites&)> setUp;
    ContractResult expected;
    // Further checks on the requests the servers received.
    std::function<void(const ContractSites&)> alsoCheck;
};

const std::vector<ContractCase>& DownloadContract();

// What an attempt gave; how long it took to end after the stop check first said stop.
struct AttemptOutcome {
    DownloadResult result;
    std::optional<std::chrono::milliseconds> stopToEnd;
};
using Attempt = std::function<AttemptOutcome(const ContractRequest& request,
                                             const std::filesystem::path& file)>;

// Sets up the case's servers and folder, makes the attempt and checks it (gtest expectations).
void RunContractCase(const ContractCase& contractCase, const Attempt& attempt);

// The case's name, for parameterized tests and their messages.
std::string ContractCaseName(const testing::TestParamInfo<ContractCase>& info);
void PrintTo(const ContractCase& contractCase, std::ostream* out);

}  // namespace kestrova::test
