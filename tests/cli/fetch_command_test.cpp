// The built kestrova-fetch run as a process against the simulated site.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/cp932.h"
#include "fetch/fetch_job.h"
#include "tests/support/child_process.h"
#include "tests/support/observers.h"
#include "tests/support/temp_folder.h"
#include "testsite/expected_rows.h"
#include "testsite/site_server.h"

namespace kestrova::test {
namespace {

using testsite::SiteServer;

std::string SearchTarget(const std::string& query) {
    return "/search/spots?utf8=%E2%9C%93" + query + "&commit=%E6%A4%9C%E7%B4%A2";
}

// kestrova-fetch started with its stdout and stderr in files and its own temp folder.
class FetchProcess {
  public:
    FetchProcess(const std::vector<std::string>& arguments, const TempFolder& dir)
        : dir_(dir), child_(KESTROVA_FETCH_BIN, arguments, Options(dir)) {}

    void Signal(int signalNumber) const { child_.Signal(signalNumber); }
    int Wait() { return child_.Wait(); }

    std::string Stdout() const { return ReadFileBytes(dir_ / "stdout"); }
    std::string Stderr() const { return ReadFileBytes(dir_ / "stderr"); }
    bool TempFolderEmpty() const { return std::filesystem::is_empty(dir_ / "tmp"); }

  private:
    static ChildOptions Options(const TempFolder& dir) {
        std::filesystem::create_directories(dir / "tmp");
        return {
            {"TMPDIR=" + (dir / "tmp").string(), "LC_ALL=C.UTF-8"}, dir / "stdout", dir / "stderr"};
    }

    const TempFolder& dir_;
    ChildProcess child_;
};

class FetchCommandTest : public ::testing::Test {
  protected:
    // Runs kestrova-fetch to its end; the exit status.
    int Fetch(const std::vector<std::string>& arguments) {
        process.emplace(arguments, dir);
        const int status = process->Wait();
        EXPECT_TRUE(process->TempFolderEmpty());
        return status;
    }
    std::string Output() const { return (dir / "out.csv").string(); }

    TempFolder dir;
    std::optional<FetchProcess> process;
};

TEST_F(FetchCommandTest, UsageErrorsExitWithTwoAndShowTheUsage) {
    struct Case {
        std::vector<std::string> arguments;
        std::string named;
    } cases[] = {
        {{}, "--area is required"},
        {{"--area", "48", "--category", "1", "--output", "x.csv"}, "'48'"},
        {{"--area", "1", "--category", "7", "--output", "x.csv"}, "'7'"},
        {{"--area", "1", "--category", "1", "--output", "x.csv", "--delay-ms", "fast"},
         "--delay-ms"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Fetch(c.arguments), 2);
        EXPECT_NE(process->Stderr().find(c.named), std::string::npos) << process->Stderr();
        EXPECT_NE(process->Stderr().find("Usage: kestrova-fetch"), std::string::npos);
    }
    EXPECT_EQ(Fetch({"--help"}), 0);
    EXPECT_NE(process->Stdout().find("--category LIST"), std::string::npos);
    EXPECT_EQ(Fetch({"--version"}), 0);
    EXPECT_EQ(process->Stdout().rfind("kestrova-fetch ", 0), 0u);
}

TEST_F(FetchCommandTest, ExitStatusTellsHowTheRunEnded) {
    SiteServer emptySite{nullptr};
    const testsite::ClosedPort closed;
    struct Case {
        std::string host;
        std::string output;
        int status;
        std::string message;
    } cases[] = {
        {emptySite.Host(), Output(), 1, "nothing found"},
        {closed.Host(), Output(), 3, "could not be reached"},
        {emptySite.Host(), (dir / "missing" / "out.csv").string(), 4, "cannot open"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Fetch({"--area", "1", "--category", "1", "--output", c.output, "--host", c.host,
                         "--delay-ms", "0"}),
                  c.status);
        EXPECT_NE(process->Stderr().find(c.message), std::string::npos) << process->Stderr();
    }
    // --quiet keeps the status lines and the summary off, errors stay.
    EXPECT_EQ(Fetch({"--area", "1", "--category", "1", "--output", Output(), "--host",
                     closed.Host(), "--quiet"}),
              3);
    EXPECT_EQ(process->Stderr().find("取得中"), std::string::npos);
    EXPECT_NE(process->Stderr().find("could not be reached"), std::string::npos);
}

TEST_F(FetchCommandTest, WritesTheSameFileAsTheJobItself) {
    SiteServer site;
    EXPECT_EQ(Fetch({"--area", "13,1", "--category", "2,01", "--output", Output(), "--host",
                     site.Host(), "--delay-ms", "0"}),
              0);
    EXPECT_NE(process->Stderr().find("東京都 - 事故連絡先 取得中 1/"), std::string::npos);

    const Selection selection =
        MakeSelection(std::vector<std::int32_t>{0, 1}, std::vector<std::int32_t>{0, 12});
    EngineSettings settings;
    settings.siteHost = site.Host();
    settings.tempFile = dir / "tmp.dat";
    settings.outputPath = dir / "job.csv";
    settings.spotPause = std::chrono::milliseconds(0);
    NullObserver observer;
    ASSERT_EQ(RunJob(settings, selection, observer).outcome, JobOutcome::RowsWritten);

    const std::string expected = ReadFileBytes(dir / "job.csv");
    EXPECT_GT(expected.size(), 1000u);
    EXPECT_EQ(ReadFileBytes(Output()), expected);
}

TEST_F(FetchCommandTest, SigintFinishesThePageKeepsTheRowsAndExitsWith130) {
    SiteServer site{nullptr};
    site.ServeBody(
        SearchTarget("&pref_code=01&category_code=01"),
        "<h3>3件</h3>\n<a href=\"/spot/1\">\n<a href=\"/spot/2\">\n<a href=\"/spot/3\">\n");
    // The stop comes while the page is still arriving; the page is still read to its end.
    site.ServeStalling("/spot/1", {"<h1>遅い窓口</h1>\n", "<th>住所</th>\n<td>\n東京都\n"},
                       std::chrono::milliseconds(700));
    process.emplace(std::vector<std::string>{"--area", "1", "--category", "1", "--output", Output(),
                                             "--host", site.Host(), "--delay-ms", "0"},
                    dir);
    // Interrupt while the slow spot page is on its way.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const auto spotRequested = [&] {
        for (const auto& request : site.Requests())
            if (request.target == "/spot/1")
                return true;
        return false;
    };
    while (!spotRequested() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    process->Signal(SIGINT);

    EXPECT_EQ(process->Wait(), 130);
    EXPECT_TRUE(process->TempFolderEmpty());
    const std::string csv = ReadFileBytes(Output());
    const std::string rowStart = "\r\n\"1\",\"" + Utf8ToCp932("遅い窓口") + "\",\"\",\"\",\"\",\"" +
                                 Utf8ToCp932("東京都") + "\",";
    EXPECT_NE(csv.find(rowStart), std::string::npos);
    EXPECT_EQ(csv.substr(csv.size() - 2), "\r\n");
    EXPECT_EQ(site.Requests().size(), 2u);
    EXPECT_NE(process->Stderr().find("interrupted"), std::string::npos);
}

TEST_F(FetchCommandTest, ASecondSigintEndsAHangingDownloadAtOnceAndLeavesNoTempFiles) {
    SiteServer site{nullptr};
    site.ServeBody(SearchTarget("&pref_code=01&category_code=01"),
                   "<h3>1件</h3>\n<a href=\"/spot/1\">\n");
    site.ServeStalling("/spot/1", {"<h1>a</h1>\n", "<h1>b</h1>\n", "<h1>c</h1>\n"},
                       std::chrono::seconds(20));
    process.emplace(std::vector<std::string>{"--area", "1", "--category", "1", "--output", Output(),
                                             "--host", site.Host(), "--delay-ms", "0"},
                    dir);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (site.Requests().size() < 2 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the first piece has arrived
    process->Signal(SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    process->Signal(SIGINT);

    EXPECT_EQ(process->Wait(), 130);
    EXPECT_TRUE(process->TempFolderEmpty());
    EXPECT_EQ(ReadFileBytes(Output()), testsite::ExpectedHeaderLine());
}

}  // namespace
}  // namespace kestrova::test
