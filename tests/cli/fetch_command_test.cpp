// The built kestrova-fetch run as a process against the simulated site.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "common/cp932.h"
#include "fetch/fetch_job.h"
#include "fetch/item_lists.h"
#include "fetch/job_observer.h"
#include "tests/testsite/temp_dir.h"
#include "testsite/expected_rows.h"
#include "testsite/site_server.h"

extern char** environ;

namespace kestrova {
namespace {

using testing::ReadFileBytes;
using testing::TempDir;
using testsite::SiteServer;

std::string SearchTarget(const std::string& query) {
    return "/search/spots?utf8=%E2%9C%93" + query + "&commit=%E6%A4%9C%E7%B4%A2";
}

// kestrova-fetch started with its stdout and stderr in files and its own temp folder.
class FetchProcess {
  public:
    FetchProcess(const std::vector<std::string>& arguments, const TempDir& dir) : dir_(dir) {
        std::filesystem::create_directories(dir_ / "tmp");
        std::vector<std::string> argv = {KESTROVA_FETCH_BIN};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::vector<char*> argvPointers;
        for (std::string& argument : argv)
            argvPointers.push_back(argument.data());
        argvPointers.push_back(nullptr);

        std::vector<std::string> env = {"TMPDIR=" + (dir_ / "tmp").string(), "LC_ALL=C.UTF-8"};
        for (char** variable = environ; *variable != nullptr; ++variable) {
            if (!std::string_view(*variable).starts_with("TMPDIR="))
                env.emplace_back(*variable);
        }
        std::vector<char*> envPointers;
        for (std::string& variable : env)
            envPointers.push_back(variable.data());
        envPointers.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, (dir_ / "stdout").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (dir_ / "stderr").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int spawned = posix_spawn(&pid_, argv[0].c_str(), &actions, nullptr,
                                        argvPointers.data(), envPointers.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            pid_ = -1;
    }
    ~FetchProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
    }
    FetchProcess(const FetchProcess&) = delete;
    FetchProcess& operator=(const FetchProcess&) = delete;

    void Signal(int signalNumber) const { ::kill(pid_, signalNumber); }

    // The exit status, or -1 when the process did not exit normally.
    int Wait() {
        int status = 0;
        if (pid_ <= 0 || ::waitpid(pid_, &status, 0) != pid_)
            return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::string Stdout() const { return ReadFileBytes(dir_ / "stdout"); }
    std::string Stderr() const { return ReadFileBytes(dir_ / "stderr"); }
    bool TempFolderEmpty() const { return std::filesystem::is_empty(dir_ / "tmp"); }

  private:
    const TempDir& dir_;
    pid_t pid_ = -1;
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

    TempDir dir;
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
    emptySite.ServeBody("/search/spots", "<h3>0件</h3>\n");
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

class NoFrontEnd : public JobObserver {
  public:
    bool StopRequested() override { return false; }
    void ProgressInit(std::int32_t) override {}
    void ProgressStep() override {}
    void ShowCount(const std::string&) override {}
    void RowWritten() override {}
};

TEST_F(FetchCommandTest, WritesTheSameFileAsTheJobItself) {
    SiteServer site;
    EXPECT_EQ(Fetch({"--area", "13,1", "--category", "2,01", "--output", Output(), "--host",
                     site.Host(), "--delay-ms", "0"}),
              0);
    EXPECT_NE(process->Stderr().find("東京都 - 事故連絡先 取得中 1/"), std::string::npos);

    Selection selection;
    for (int area : {0, 12})
        selection.areas.push_back({area, Utf8ToCp932(kAreaItems[static_cast<std::size_t>(area)])});
    for (int category : {0, 1})
        selection.categories.push_back(
            {category, Utf8ToCp932(kCategoryItems[static_cast<std::size_t>(category)])});
    EngineSettings settings;
    settings.siteHost = site.Host();
    settings.tempFile = dir / "tmp.dat";
    settings.outputPath = dir / "job.csv";
    settings.spotPause = std::chrono::milliseconds(0);
    NoFrontEnd observer;
    ASSERT_EQ(RunJob(settings, selection, observer).outcome, JobOutcome::RowsWritten);

    const std::string expected = ReadFileBytes(dir / "job.csv");
    EXPECT_GT(expected.size(), 1000u);
    EXPECT_EQ(ReadFileBytes(Output()), expected);
}

TEST_F(FetchCommandTest, SigintKeepsTheRowsSoFarAndExitsWith130) {
    SiteServer site{nullptr};
    site.ServeBody(
        SearchTarget("&pref_code=01&category_code=01"),
        "<h3>3件</h3>\n<a href=\"/spot/1\">\n<a href=\"/spot/2\">\n<a href=\"/spot/3\">\n");
    site.ServeBody("/spot/1", "<h1>早い窓口</h1>\n<th>住所</th>\n<td>\n東京都\n");
    // The stop comes while the second page is still arriving: that entry gets no row.
    site.ServeStalling("/spot/2", {"<h1>遅い窓口</h1>\n", "<th>住所</th>\n<td>\n東京都\n"},
                       std::chrono::seconds(20));
    process.emplace(std::vector<std::string>{"--area", "1", "--category", "1", "--output", Output(),
                                             "--host", site.Host(), "--delay-ms", "0"},
                    dir);
    // Interrupt while the slow spot page is on its way.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const auto spotRequested = [&] {
        for (const auto& request : site.Requests())
            if (request.target == "/spot/2")
                return true;
        return false;
    };
    while (!spotRequested() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the first piece has arrived
    const auto stopped = std::chrono::steady_clock::now();
    process->Signal(SIGINT);

    EXPECT_EQ(process->Wait(), 130);
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(5));
    EXPECT_TRUE(process->TempFolderEmpty());
    const std::string csv = ReadFileBytes(Output());
    const std::string rowStart = "\r\n\"1\",\"" + Utf8ToCp932("早い窓口") + "\",\"\",\"\",\"\",\"" +
                                 Utf8ToCp932("東京都") + "\",";
    EXPECT_NE(csv.find(rowStart), std::string::npos);
    EXPECT_EQ(csv.find("\"2\""), std::string::npos) << "the entry in flight got a row";
    EXPECT_EQ(csv.substr(csv.size() - 2), "\r\n");
    EXPECT_EQ(site.Requests().size(), 3u);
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
    EXPECT_FALSE(std::filesystem::exists(Output())) << "a run that wrote no row made a file";
}

}  // namespace
}  // namespace kestrova
