// The built kestrova-fetch run as a process against the simulated site.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "cli/display_width.h"
#include "common/cp932.h"
#include "run/run.h"
#include "site/item_lists.h"
#include "tests/support/child_process.h"
#include "tests/support/observers.h"
#include "tests/support/temp_folder.h"
#include "testsite/expected_rows.h"
#include "testsite/hostile_server.h"
#include "testsite/site_server.h"

namespace kestrova::test {
namespace {

namespace fs = std::filesystem;
using testsite::SiteServer;

std::string SearchTarget(const std::string& query) {
    return "/search/spots?utf8=%E2%9C%93" + query + "&commit=%E6%A4%9C%E7%B4%A2";
}

std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Where the process's stdout and stderr go.
enum class Streams {
    Files,  // two files, read back after the run
    Pipe,   // both into one pipe this side reads, as `2>&1 | head -1` does
};

// kestrova-fetch started with its own temp folder (TMPDIR).
class FetchProcess {
  public:
    // The journals go to `dir`'s state folder, or `stateDir`'s: runs of one user share one.
    FetchProcess(const std::vector<std::string>& arguments, const TempFolder& dir,
                 Streams streams = Streams::Files, const TempFolder* stateDir = nullptr)
        : dir_(dir),
          child_(KESTROVA_FETCH_BIN, arguments,
                 Options(dir, streams, stateDir != nullptr ? *stateDir : dir)) {}

    void Signal(int signalNumber) const { child_.Signal(signalNumber); }
    int Wait() { return child_.Wait(); }

    // Streams::Pipe: the first line the process writes (empty when none came within 10 s).
    std::string ReadLine() const {
        std::string line;
        char c = 0;
        pollfd ready{child_.OutputPipe(), POLLIN, 0};
        while (::poll(&ready, 1, 10'000) == 1 && ::read(ready.fd, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }
    void CloseReader() { child_.CloseOutputPipe(); }

    std::string Stdout() const { return ReadFileBytes(dir_ / "stdout"); }
    std::string Stderr() const { return ReadFileBytes(dir_ / "stderr"); }
    bool TempFolderEmpty() const { return std::filesystem::is_empty(dir_ / "tmp"); }

  private:
    static ChildOptions Options(const TempFolder& dir, Streams streams,
                                const TempFolder& stateDir) {
        std::filesystem::create_directories(dir / "tmp");
        ChildOptions options{{"TMPDIR=" + (dir / "tmp").string(), "LC_ALL=C.UTF-8",
                              "XDG_STATE_HOME=" + (stateDir / "state").string()},
                             dir / "stdout",
                             dir / "stderr"};
        options.outputToPipe = streams == Streams::Pipe;
        return options;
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
    std::vector<std::string> Run(const std::string& host, const std::string& output) const {
        return {"--area", "1", "--category", "1", "-o", output, "--host", host, "--delay-ms", "0"};
    }
    // The bytes the engine itself writes for the selection: what the command must write too.
    std::string EngineCsv(const std::string& host, std::span<const std::int32_t> categories,
                          std::span<const std::int32_t> prefectures) const {
        EngineSettings settings;
        settings.siteHost = host;
        settings.tempFile = dir / "tmp.dat";
        settings.outputPath = dir / "run.csv";
        settings.spotPause = std::chrono::milliseconds(0);
        NullObserver observer;
        EXPECT_EQ(CarryOutRun(settings, MakeSelection(categories, prefectures), observer, NoStop())
                      .Outcome(),
                  RunOutcome::RowsWritten);
        return ReadFileBytes(settings.outputPath);
    }

    TempFolder dir;
    std::optional<FetchProcess> process;
};

TEST_F(FetchCommandTest, UsageErrorsNameTheProblemInOneLineAndPointToTheHelp) {
    struct Case {
        std::vector<std::string> arguments;
        std::string line;
    } cases[] = {
        {{}, "kestrova-fetch: --area is required"},
        {{"--area", "48", "-c", "1"},
         "kestrova-fetch: --area: '48' is not a prefecture's number (1-47) or name (東京都), or "
         "all (kestrova-fetch --list shows them)"},
        {{"--area", "1", "--category", "1", "-o", "x.csv", "--delay-ms", "fast"},
         "kestrova-fetch: --delay-ms: 'fast' is not a number of milliseconds from 0 to 3600000"},
        {{"--area", "1", "--category", "1", "-o", "x.csv", "--proxy", "https://p:1"},
         "kestrova-fetch: --proxy: 'https://p:1' is not an http://HOST[:PORT] proxy URL or none"},
        {{"--area", "1", "--category", "1", "-o", "x.csv", "--host=a b"},
         "kestrova-fetch: --host: 'a b' is not HOST or HOST:PORT with a port from 1 to 65535 (e.g. "
         "--host directory.example.jp or --host http://directory.example.jp/)"},
        {{"--area", "1", "--category", "1", "-o", "-", "--format", "xlsx"},
         "kestrova-fetch: --format xlsx: a workbook cannot go to standard output; name a file"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Fetch(c.arguments), 2);
        EXPECT_EQ(process->Stderr(), c.line + "\nTry 'kestrova-fetch --help'.\n");
        EXPECT_EQ(process->Stdout(), "");
    }
    for (const std::string help : {"--help", "-h"}) {
        EXPECT_EQ(Fetch({help}), 0);
        for (const std::string listed :
             {"-o, --output FILE", "-q, --quiet", "-V, --version", "--proxy URL", "--format FORMAT",
              "6    some pages could not be fetched: rows written"})
            EXPECT_NE(process->Stdout().find(listed), std::string::npos) << listed;
    }
}

// What a terminal shows: every help line within 80 columns (kanji take two), the parts a man
// page is made from, and --list's every prefecture and category, one a line.
TEST_F(FetchCommandTest, TheHelpFitsEightyColumnsAndTheListNamesEveryItem) {
    EXPECT_EQ(Fetch({"--help"}), 0);
    const std::string help = process->Stdout();
    for (std::size_t start = 0, end; (end = help.find('\n', start)) != help.npos; start = end + 1)
        EXPECT_LE(DisplayWidth(help.substr(start, end - start)), 80)
            << help.substr(start, end - start);
    for (const std::string part :
         {"Usage: kestrova-fetch ", "\nWhat to harvest:\n", "\nWhere to write:\n", "\nThe site:\n",
          "\nThe run:\n", "\nExit status:\n  0    rows written\n",
          "\n  129  stopped by SIGHUP\n  130  stopped by Ctrl-C (SIGINT)\n"
          "  143  stopped by SIGTERM\n",
          "\nExamples:\n", "--area 東京都 --category 代理店 --output tokyo.csv\n",
          "\n    0 3 * * 1 kestrova-fetch -q --area all --category all -o $(date +\\%F).csv\n",
          "--proxy http://proxy:8080 ", "user name and password is not supported"})
        EXPECT_NE(help.find(part), std::string::npos) << part;

    EXPECT_EQ(Fetch({"--list"}), 0);
    const std::string list = process->Stdout();
    EXPECT_TRUE(list.starts_with("Prefectures (--area):\n   1  北海道\n")) << list;
    for (const std::string line :
         {"\n  13  東京都\n", "\n  47  沖縄県\n\nCategories (--category):\n  01  代理店\n",
          "\n  08  サービスセンター\n", "\n  99  その他\n"})
        EXPECT_NE(list.find(line), std::string::npos) << line;
    EXPECT_EQ(CountOf(list, "\n"), kPrefectureItems.size() + kCategoryItems.size() + 3);
}

// Host and Proxy from the tvr.ini the window beside the program would read, from the file
// --settings names, or from --host and --proxy; a fault in the file that would change the site
// or proxy in force stops the run. Each case is run twice: --version, and a run against a site
// that has nothing (status 1) or a closed port (status 3).
TEST_F(FetchCommandTest, TheSiteComesFromTheOptionsTheSettingsFileOrTheDefault) {
    const fs::path program = dir / "プログラム";
    fs::create_directories(program);
    fs::copy_file(KESTROVA_FETCH_BIN, program / "kestrova-fetch");
    fs::create_directories(dir / "config");
    SiteServer site{nullptr};
    site.ServeBody("/search/spots", "<h3>0件</h3>\n");
    const testsite::ClosedPort closed;
    const struct {
        const char* name;
        std::optional<std::string> besideProgram;  // tvr.ini beside the program
        std::optional<std::string> named;          // the file OTHER, which --settings may name
        std::vector<std::string> options;
        std::string version;  // --version's lines after the default site; "" for status 2
        int status;           // of the run; -1: not run
        std::string told;     // on stderr
    } cases[] = {
        {"no file",
         std::nullopt,
         std::nullopt,
         {},
         "settings file: none (FILE does not exist)\nhost: DEFAULT (the default)\n"
         "proxy: none, direct access (the default)\n",
         -1,
         ""},
        {"beside the program",
         "[Config]\r\nHost=SITE\r\n",
         std::nullopt,
         {},
         "settings file: FILE\nhost: SITE (from the settings file)\n"
         "proxy: none, direct access (the default)\n",
         1,
         "nothing found"},
        {"a proxy from the file",
         "[Config]\r\nHost=SITE\r\nProxy=http://CLOSED\r\n",
         std::nullopt,
         {"--outage-limit", "0"},
         "settings file: FILE\nhost: SITE (from the settings file)\n"
         "proxy: http://CLOSED (from the settings file)\n",
         3,
         "the site SITE (through the proxy http://CLOSED) could not be reached"},
        {"options win",
         "[Config]\r\nHost=CLOSED\r\nProxy=http://CLOSED\r\n",
         std::nullopt,
         {"--host", "SITE", "--proxy", "none"},
         "settings file: FILE\nhost: SITE (from --host)\nproxy: none, direct access (from "
         "--proxy)\n",
         1,
         "nothing found"},
        {"--settings wins over the file beside the program",
         "[Config]\r\nHost=CLOSED\r\n",
         "[Config]\nHost=SITE\n",
         {"--settings", "OTHER"},
         "settings file: OTHER (from --settings)\nhost: SITE (from the settings file)\n"
         "proxy: none, direct access (the default)\n",
         1,
         "nothing found"},
        {"a host not valid",
         "[Config]\r\nHost=a b\r\n",
         std::nullopt,
         {},
         "settings file: FILE\nhost: DEFAULT (the default)\n"
         "proxy: none, direct access (the default)\n"
         "FILE: Host=a b is not valid (e.g. Host=directory.example.jp or "
         "Host=http://directory.example.jp/); nothing is harvested until it is mended or --host is "
         "given\n",
         2,
         "kestrova-fetch: FILE: Host=a b is not valid (e.g. Host=directory.example.jp"},
        {"a host not valid, replaced",
         "[Config]\r\nHost=a b\r\n",
         std::nullopt,
         {"--host", "SITE"},
         "settings file: FILE\nhost: SITE (from --host)\nproxy: none, direct access (the default)\n"
         "FILE: Host=a b is not valid (e.g. Host=directory.example.jp or "
         "Host=http://directory.example.jp/); --host is used instead\n",
         1,
         "kestrova-fetch: FILE: Host=a b is not valid (e.g. Host=directory.example.jp or "
         "Host=http://directory.example.jp/); --host is used instead\n"},
        {"a proxy outside [Config]",
         "Proxy=http://CLOSED\r\n[Config]\r\nHost=SITE\r\n",
         std::nullopt,
         {},
         "settings file: FILE\nhost: SITE (from the settings file)\n"
         "proxy: none, direct access (the default)\n"
         "FILE: Proxy=http://CLOSED is outside [Config]; nothing is harvested until it is "
         "mended or --proxy is given\n",
         2,
         "Proxy=http://CLOSED is outside [Config]"},
        {"a file not understood",
         "[Config]\r\nHost=SITE\r\n" + std::string(1, '\0'),
         std::nullopt,
         {"--host", "SITE"},
         "settings file: FILE\nhost: SITE (from --host)\nproxy: none, direct access (the default)\n"
         "FILE: it holds a zero byte; nothing is harvested until it is mended or --host and "
         "--proxy are given\n",
         2,
         "FILE: it holds a zero byte"},
        {"--settings names a missing file",
         "[Config]\r\nHost=SITE\r\n",
         std::nullopt,
         {"--settings", "OTHER"},
         "",
         2,
         "kestrova-fetch: --settings: OTHER does not exist\nTry 'kestrova-fetch --help'.\n"},
        {"--settings names a folder",
         std::nullopt,
         std::nullopt,
         {"--settings", "CONFIG"},
         "",
         2,
         "--settings: CONFIG is not a file\n"},
        {"--settings names a file not understood",
         std::nullopt,
         std::string("\xFF\xFE[", 3),
         {"--settings", "OTHER"},
         "",
         2,
         "--settings: OTHER: its UTF-16 text is broken\n"},
    };
    const fs::path beside = program / "tvr.ini";
    const fs::path other = dir / "other.ini";
    const auto filled = [&](std::string text) {
        for (const auto& [name, value] :
             {std::pair<std::string, std::string>{"FILE", beside.string()},
              {"OTHER", other.string()},
              {"CONFIG", (dir / "config").string()},
              {"CLOSED", closed.Host()},
              {"SITE", site.Host()},
              {"DEFAULT", kDefaultSiteHost}})
            for (std::size_t at; (at = text.find(name)) != std::string::npos;)
                text.replace(at, name.size(), value);
        return text;
    };
    const ChildOptions options{{"XDG_CONFIG_HOME=" + (dir / "config").string(),
                                "TMPDIR=" + (dir / "config").string(), "LC_ALL=C.UTF-8"},
                               dir / "stdout",
                               dir / "stderr"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(beside);
        fs::remove(other);
        if (c.besideProgram)
            WriteFileBytes(beside, filled(*c.besideProgram));
        if (c.named)
            WriteFileBytes(other, filled(*c.named));
        std::vector<std::string> arguments = {"-V"};
        for (const std::string& option : c.options)
            arguments.push_back(filled(option));
        EXPECT_EQ(RunToEnd(program / "kestrova-fetch", arguments, options),
                  c.version.empty() ? 2 : 0);
        const std::string header = std::string("kestrova-fetch ") + kVersion +
                                   "\ndefault site: " + kDefaultSiteHost + "\n";
        EXPECT_EQ(ReadFileBytes(dir / "stdout"),
                  c.version.empty() ? "" : header + filled(c.version));
        if (c.status < 0)
            continue;
        arguments.front() = "--delay-ms=0";
        arguments.insert(arguments.end(), {"--area", "1", "--category", "1", "-o", Output()});
        EXPECT_EQ(RunToEnd(program / "kestrova-fetch", arguments, options), c.status);
        EXPECT_NE(ReadFileBytes(dir / "stderr").find(filled(c.told)), std::string::npos)
            << ReadFileBytes(dir / "stderr");
    }
}

TEST_F(FetchCommandTest, ExitStatusTellsHowTheRunEndedAndEveryFailedPageIsTold) {
    SiteServer emptySite{nullptr};
    emptySite.ServeBody("/search/spots", "<h3>0件</h3>\n");
    SiteServer brokenSpot{nullptr};
    brokenSpot.ServeBody(SearchTarget("&pref_code=01&category_code=01"),
                         "<h3>2件</h3>\n<a href=\"/spot/1\">\n<a href=\"/spot/2\">\n");
    brokenSpot.ServeBody("/spot/1", "<h1>窓口</h1>\n");
    brokenSpot.CloseWithoutResponse("/spot/2");
    SiteServer shortSearch{nullptr};
    shortSearch.ServeBody(SearchTarget("&pref_code=01&category_code=01"),
                          "<h3>3件</h3>\n<a href=\"/spot/1\">\n");
    shortSearch.ServeBody("/spot/1", "<h1>窓口</h1>\n");
    const testsite::ClosedPort closed;
    struct Case {
        std::string host;
        std::string output;
        std::vector<std::string> more;
        int status;
        std::vector<std::string> messages;
    } cases[] = {
        {emptySite.Host(), Output(), {}, 1, {"kestrova-fetch: nothing found\n"}},
        // Told also under --quiet: a cron job's mail shows them.
        {emptySite.Host(), Output(), {"--quiet"}, 1, {"kestrova-fetch: nothing found\n"}},
        {shortSearch.Host(),
         Output(),
         {"--quiet"},
         0,
         {"kestrova-fetch: the results page states 3 hits but links 1 entry pages, 2 missing: "
          "http://" +
              shortSearch.Host() + "/search/spots?",
          "kestrova-fetch: 1 row written to " + Output() +
              "; 1 search cut short (2 entry pages missing)\n"}},
        {closed.Host(),
         Output(),
         {},
         3,
         {"kestrova-fetch: could not fetch search page http://" + closed.Host() + "/search/spots?",
          "kestrova-fetch: the site " + closed.Host() + " could not be reached: "}},
        {emptySite.Host(),
         (dir / "missing" / "out.csv").string(),
         {},
         4,
         {"kestrova-fetch: cannot write " + (dir / "missing" / "out.csv").string() + ": "}},
        {brokenSpot.Host(),
         Output(),
         {"--quiet"},
         6,
         {"kestrova-fetch: could not fetch entry page http://" + brokenSpot.Host() + "/spot/2: ",
          "kestrova-fetch: 2 rows written to " + Output() +
              "; 1 page could not be fetched (0 searches, 1 entry page)\n",
          "kestrova-fetch: to continue where this run ended, run: " +
              fs::path(KESTROVA_FETCH_BIN).string() + " --area 1 --category 1 -o " + Output() +
              " --host " + brokenSpot.Host() + " --delay-ms 0 --quiet --resume\n"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = Run(c.host, c.output);
        arguments.insert(arguments.end(), c.more.begin(), c.more.end());
        EXPECT_EQ(Fetch(arguments), c.status);
        for (const std::string& message : c.messages)
            EXPECT_NE(process->Stderr().find(message), std::string::npos) << process->Stderr();
    }
    // --quiet keeps the progress and the summary off; the failed pages and errors stay, and so
    // does what changed since the harvest the file held (an earlier case's, of another host),
    // and how to continue the run.
    EXPECT_EQ(CountOf(process->Stderr(), "\n"), 4u) << process->Stderr();
    EXPECT_NE(process->Stderr().find("kestrova-fetch: changes since the previous harvest: "),
              std::string::npos)
        << process->Stderr();
    EXPECT_EQ(CountOf(ReadFileBytes(Output()), "\r\n"), 3u);  // the failed spot keeps its row
}

// A CSV run tells how many fields lost characters to CP932, also under --quiet; a workbook
// keeps them, and its run says nothing of it.
TEST_F(FetchCommandTest, ACsvRunTellsTheFieldsCp932CouldNotHold) {
    SiteServer site{nullptr};
    site.ServeBody(SearchTarget("&pref_code=01&category_code=01"),
                   "<h3>1件</h3>\n<a href=\"/spot/1\">\n");
    site.ServeBody("/spot/1", "<h1>森鷗外</h1>\n<th>営業時間</th>\n<td>\n9:00〜17:00\n");
    std::vector<std::string> arguments = Run(site.Host(), Output());
    arguments.push_back("--quiet");
    EXPECT_EQ(Fetch(arguments), 0);
    EXPECT_EQ(process->Stderr(),
              "kestrova-fetch: 2 fields hold characters CP932 lacks, written "
              "as \"?\" or a look-alike in " +
                  Output() + "; a workbook (.xlsx) keeps the site's own characters\n");
    EXPECT_EQ(Fetch(Run(site.Host(), (dir / "out.xlsx").string())), 0);
    EXPECT_EQ(process->Stderr().find("CP932"), std::string::npos) << process->Stderr();
}

// Three entry pages in a row answer "503, try again now": an outage. Its one wait, limited by
// --outage-limit, is told; the site is mended meanwhile, and the run ends with every row.
// Under --quiet too, a run that told an outage ends with its closing line: a cron job's mail
// says how it ended.
TEST_F(FetchCommandTest, AnOutageWaitIsToldInOneLineAndTheRunGoesOnWhenTheSiteAnswers) {
    testsite::HostileServer site;
    const std::vector<std::string> ids =
        testsite::ExpectedSpotIds(testsite::DefaultSiteModel(), "&pref_code=13&category_code=01");
    ASSERT_GE(ids.size(), 5u);
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet ? "--quiet" : "");
        fs::remove(Output());  // each run a first harvest: no line of what changed
        for (std::size_t spot = 1; spot <= 3; ++spot)
            site.Script("/spot/" + ids[spot], {testsite::BusyAnswer(503, "0")});
        std::vector<std::string> arguments{"--area",     "13",     "--category",     "1",
                                           "-o",         Output(), "--host",         site.Host(),
                                           "--delay-ms", "0",      "--outage-limit", "3s"};
        if (quiet)
            arguments.push_back("--quiet");
        process.emplace(arguments, dir, Streams::Pipe);
        if (!quiet) {
            EXPECT_EQ(process->ReadLine().rfind("[1/1] 東京都 - 代理店 5件  0/5 entries, ", 0), 0u);
        }
        const std::string wait = process->ReadLine();
        EXPECT_EQ(wait.rfind("kestrova-fetch: the site cannot be reached (HTTP 503); waiting 3 s, "
                             "next try at ",
                             0),
                  0u)
            << wait;
        for (std::size_t spot = 1; spot <= 3; ++spot)
            site.Script("/spot/" + ids[spot], {testsite::SiteAnswer()});
        EXPECT_EQ(process->ReadLine().rfind("kestrova-fetch: the site answers again after ", 0),
                  0u);
        EXPECT_EQ(process->ReadLine(), "kestrova-fetch: 5 rows written to " + Output());
        EXPECT_EQ(process->Wait(), 0);
        std::string expected = testsite::ExpectedHeaderLine();
        for (const std::string& id : ids)
            expected += testsite::CsvLine(
                *testsite::ExpectedFields(testsite::DefaultSiteModel(), id, site.Host()));
        EXPECT_EQ(ReadFileBytes(Output()), expected);
    }
}

TEST_F(FetchCommandTest, MessagesNameTheCauseAndASecondRunOnTheSameFileIsRefused) {
    const testsite::ClosedPort closed;
    EXPECT_EQ(Fetch(Run(closed.Host(), Output())), 3);
    EXPECT_NE(process->Stderr().find("could not be reached: connection refused"), std::string::npos)
        << process->Stderr();
    EXPECT_EQ(Fetch(Run("nonexistent.invalid", Output())), 3);
    EXPECT_NE(process->Stderr().find("could not be reached: host name not found"),
              std::string::npos)
        << process->Stderr();
    const std::string missing = (dir / "missing" / "out.csv").string();
    EXPECT_EQ(Fetch(Run(closed.Host(), missing)), 4);
    EXPECT_NE(process->Stderr().find(missing + ": No such file or directory"), std::string::npos)
        << process->Stderr();

    // The first run holds the file while a slow entry page arrives.
    SiteServer site{nullptr};
    site.ServeBody(SearchTarget("&pref_code=01&category_code=01"),
                   "<h3>1件</h3>\n<a href=\"/spot/1\">\n");
    site.ServeStalling("/spot/1", {"<h1>a</h1>\n", "<h1>b</h1>\n"}, std::chrono::seconds(2));
    FetchProcess first(Run(site.Host(), Output()), dir);
    ASSERT_TRUE(site.WaitForRequest("/spot/1", std::chrono::seconds(10)));
    TempFolder secondDir;
    FetchProcess second(Run(site.Host(), Output()), secondDir, Streams::Files, &dir);
    EXPECT_EQ(second.Wait(), 4);
    EXPECT_NE(second.Stderr().find("another run is writing"), std::string::npos) << second.Stderr();
    EXPECT_EQ(first.Wait(), 0);
    EXPECT_EQ(CountOf(ReadFileBytes(Output()), "\r\n"), 2u);
}

TEST_F(FetchCommandTest, FileAndStandardOutputGetTheRunsBytesAndALogGetsALinePerSearch) {
    SiteServer site;
    EXPECT_EQ(Fetch({"--area", "13,1", "--category", "2,01", "--output", Output(), "--host",
                     site.Host(), "--delay-ms", "0"}),
              0);
    // stderr is a file: one line per search with its hit count and the run's pace, none per
    // spot; the closing line, and the fields CP932 could not hold (北海道 × 代理店 has some).
    const std::string log = process->Stderr();
    EXPECT_EQ(log.rfind("[1/4] 北海道 - 代理店 ", 0), 0u) << log;
    for (const std::string search : {"\n[2/4] 北海道 - 事故連絡先 ", "\n[3/4] 東京都 - 代理店 ",
                                     "\n[4/4] 東京都 - 事故連絡先 "})
        EXPECT_NE(log.find(search), std::string::npos) << log;
    EXPECT_EQ(CountOf(log, " entries, "), 4u) << log;
    EXPECT_EQ(CountOf(log, "\n"), 6u) << log;
    EXPECT_NE(log.find(" fields hold characters CP932 lacks"), std::string::npos) << log;
    EXPECT_EQ(log.find("取得中"), std::string::npos) << log;

    const std::int32_t prefectures[] = {0, 12};
    const std::int32_t categories[] = {0, 1};
    const std::string expected = EngineCsv(site.Host(), categories, prefectures);
    EXPECT_GT(expected.size(), 1000u);
    EXPECT_EQ(ReadFileBytes(Output()), expected);
    // Every hit the site's results pages list (北海道 × 代理店's fill two), in page order.
    std::string listed = testsite::ExpectedHeaderLine();
    for (const char* query : {"&pref_code=01&category_code=01", "&pref_code=01&category_code=02",
                              "&pref_code=13&category_code=01", "&pref_code=13&category_code=02"}) {
        for (const std::string& id : testsite::ExpectedSpotIds(testsite::DefaultSiteModel(), query))
            listed += testsite::CsvLine(
                *testsite::ExpectedFields(testsite::DefaultSiteModel(), id, site.Host()));
    }
    EXPECT_EQ(expected, listed);
    EXPECT_GT(
        testsite::ExpectedSpotIds(testsite::DefaultSiteModel(), "&pref_code=01&category_code=01")
            .size(),
        10u);

    EXPECT_EQ(Fetch({"--area", "13,1", "--category", "2,01", "-o", "-", "--host", site.Host(),
                     "--delay-ms", "0"}),
              0);
    EXPECT_EQ(process->Stdout(), expected);
    EXPECT_NE(process->Stderr().find("rows written to standard output"), std::string::npos);
}

// Two harvests of the site before and after it changed: the second run tells the counts, also
// with --quiet, and --compare gives the same report from any mix of CSV files and workbooks.
TEST_F(FetchCommandTest, ARunTellsWhatChangedAndCompareReportsOnAnyTwoHarvests) {
    const std::string changes =
        "kestrova-fetch: changes since the previous harvest: 2 new, 1 gone, 1 changed, 1 with "
        "only a new 更新日\n";
    std::optional<SiteServer> site(std::in_place);
    const int port = site->Port();
    auto quietRun = [&](const std::string& output) {
        std::vector<std::string> arguments = Run(site->Host(), (dir / output).string());
        arguments.push_back("-q");
        return arguments;
    };
    for (const char* name : {"a.csv", "a.xlsx", "b.xlsx"})
        ASSERT_EQ(Fetch(quietRun(name)), 0) << process->Stderr();
    EXPECT_EQ(process->Stderr(), "");  // a first harvest says nothing about changes
    fs::copy_file(dir / "a.csv", dir / "before.csv");
    fs::copy_file(dir / "a.xlsx", dir / "before.xlsx");

    static const testsite::SiteModel changed(
        testsite::SiteOptions{.changedSinceLastHarvest = true});
    site.reset();
    site.emplace(&changed, port);
    EXPECT_EQ(Fetch(quietRun("a.csv")), 0);
    // The line of what changed comes first; a CSV file's fields CP932 could not hold follow.
    EXPECT_EQ(process->Stderr().rfind(changes, 0), 0u) << process->Stderr();
    const std::string companion = ReadFileBytes(dir / "a_前回との違い.csv");
    EXPECT_EQ(Fetch(quietRun("a.xlsx")), 0);
    EXPECT_EQ(process->Stderr(), changes);
    std::vector<std::string> unasked = quietRun("b.xlsx");
    unasked.push_back("--no-compare");
    EXPECT_EQ(Fetch(unasked), 0);
    EXPECT_EQ(process->Stderr(), "");

    const struct {
        const char* earlier;
        const char* later;
    } mixes[] = {{"before.csv", "a.xlsx"}, {"before.xlsx", "a.csv"}, {"before.xlsx", "a.xlsx"}};
    for (const auto& mix : mixes) {
        EXPECT_EQ(Fetch({"--compare", (dir / mix.earlier).string(), (dir / mix.later).string(),
                         "-q", "-o", (dir / "report.csv").string()}),
                  0)
            << mix.earlier << " " << mix.later << ": " << process->Stderr();
        EXPECT_EQ(process->Stderr(), changes);
        EXPECT_EQ(ReadFileBytes(dir / "report.csv"), companion) << mix.earlier << " " << mix.later;
    }
    EXPECT_EQ(Fetch({"--compare", (dir / "before.csv").string(), (dir / "a.csv").string(), "-o",
                     (dir / "report.xlsx").string()}),
              0);
    EXPECT_NE(process->Stderr().find("the report is in "), std::string::npos);

    WriteFileBytes(dir / "notes.csv", "not a harvest\r\n");
    EXPECT_EQ(Fetch({"--compare", (dir / "notes.csv").string(), (dir / "a.csv").string(), "-o",
                     (dir / "report.csv").string()}),
              2);
    EXPECT_NE(process->Stderr().find("notes.csv is not a harvest: it is a file whose first line "
                                     "is not Kestrova's header"),
              std::string::npos)
        << process->Stderr();
    EXPECT_EQ(Fetch({"--compare", (dir / "missing.xlsx").string(), (dir / "a.csv").string(), "-o",
                     (dir / "report.csv").string()}),
              2);
    EXPECT_EQ(ReadFileBytes(dir / "report.csv"), companion);  // a failed compare leaves it
    EXPECT_EQ(Fetch({"--compare", (dir / "a.csv").string(), (dir / "a.csv").string(), "-o",
                     (dir / "report.txt").string()}),
              2);
    EXPECT_NE(process->Stderr().find("must end in .xlsx or .csv"), std::string::npos);
    const std::string before = ReadFileBytes(dir / "a.csv");
    EXPECT_EQ(Fetch({"--compare", (dir / "before.csv").string(), (dir / "a.csv").string(), "-o",
                     (dir / "a.csv").string()}),
              2);
    EXPECT_NE(process->Stderr().find("would replace the harvest it compares"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(dir / "a.csv"), before);
}

// The exit status is 128 + the signal's number, as a shell tells a program that signal ended.
TEST_F(FetchCommandTest, AStopSignalKeepsTheRowsOfArrivedPagesAndItsExitStatusNamesTheSignal) {
    for (const int stopSignal : {SIGINT, SIGTERM, SIGHUP}) {
        SiteServer site{nullptr};
        site.ServeBody(
            SearchTarget("&pref_code=01&category_code=01"),
            "<h3>3件</h3>\n<a href=\"/spot/1\">\n<a href=\"/spot/2\">\n<a href=\"/spot/3\">\n");
        site.ServeBody("/spot/1", "<h1>窓口</h1>\n<th>住所</th>\n<td>\n東京都\n");
        // The stop comes in the pause after the first entry page has arrived whole.
        process.emplace(std::vector<std::string>{"--area", "1", "--category", "1", "-o", Output(),
                                                 "--host", site.Host(), "--delay-ms", "2500"},
                        dir);
        ASSERT_TRUE(site.WaitForRequest("/spot/1", std::chrono::seconds(10)));
        // Well inside the pause: the page, a few hundred bytes, has long been read and its row
        // written.
        std::this_thread::sleep_for(std::chrono::milliseconds(800));
        process->Signal(stopSignal);

        EXPECT_EQ(process->Wait(), 128 + stopSignal) << stopSignal;
        EXPECT_TRUE(process->TempFolderEmpty()) << stopSignal;
        const std::string csv = ReadFileBytes(Output());
        const std::string rowStart = "\r\n\"1\",\"" + Utf8ToCp932("窓口") + "\",\"\",\"\",\"\",\"" +
                                     Utf8ToCp932("東京都") + "\",";
        EXPECT_NE(csv.find(rowStart), std::string::npos) << stopSignal;
        EXPECT_EQ(CountOf(csv, "\r\n"), 2u) << stopSignal;
        EXPECT_EQ(site.Requests().size(), 2u) << stopSignal;
        EXPECT_NE(process->Stderr().find("interrupted; 1 row kept in " + Output()),
                  std::string::npos)
            << process->Stderr();
    }
}

TEST_F(FetchCommandTest, SigintEndsTheDownloadInFlightAndItsEntryGetsNoRow) {
    SiteServer site{nullptr};
    site.ServeBody(
        SearchTarget("&pref_code=01&category_code=01"),
        "<h3>3件</h3>\n<a href=\"/spot/1\">\n<a href=\"/spot/2\">\n<a href=\"/spot/3\">\n");
    site.ServeBody("/spot/1", "<h1>早い窓口</h1>\n<th>住所</th>\n<td>\n東京都\n");
    // The stop comes while the second page is still arriving: that spot gets no row.
    site.ServeStalling("/spot/2", {"<h1>遅い窓口</h1>\n", "<th>住所</th>\n<td>\n東京都\n"},
                       std::chrono::seconds(20));
    process.emplace(std::vector<std::string>{"--area", "1", "--category", "1", "--output", Output(),
                                             "--host", site.Host(), "--delay-ms", "0"},
                    dir);
    // Interrupt while the slow spot page is on its way.
    ASSERT_TRUE(site.WaitForRequest("/spot/2", std::chrono::seconds(10)));
    const auto stopped = std::chrono::steady_clock::now();
    process->Signal(SIGINT);

    EXPECT_EQ(process->Wait(), 130);
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(5));
    EXPECT_TRUE(process->TempFolderEmpty());
    const std::string csv = ReadFileBytes(Output());
    const std::string rowStart = "\r\n\"1\",\"" + Utf8ToCp932("早い窓口") + "\",\"\",\"\",\"\",\"" +
                                 Utf8ToCp932("東京都") + "\",";
    EXPECT_NE(csv.find(rowStart), std::string::npos);
    EXPECT_EQ(csv.find("\"2\""), std::string::npos) << "the spot in flight got a row";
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
    process.emplace(Run(site.Host(), Output()), dir);
    ASSERT_TRUE(site.WaitForRequest("/spot/1", std::chrono::seconds(10)));
    process->Signal(SIGINT);
    // Apart, so that the two are not merged into one pending signal.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    process->Signal(SIGINT);

    EXPECT_EQ(process->Wait(), 130);
    EXPECT_TRUE(process->TempFolderEmpty());
    EXPECT_FALSE(std::filesystem::exists(Output())) << "a run that wrote no row made a file";
    // The run's own closing line, or the fixed one of a second signal that came first; either
    // way, the command that continues the run.
    EXPECT_NE(process->Stderr().find("kestrova-fetch: interrupted"), std::string::npos)
        << process->Stderr();
    EXPECT_NE(process->Stderr().find("run: " + fs::path(KESTROVA_FETCH_BIN).string() +
                                     " --area 1 --category 1 -o " + Output()),
              std::string::npos)
        << process->Stderr();
}

// A named pipe would lose the rows while nothing reads it (or hold the run): it is refused before
// anything is fetched, with the reason.
TEST_F(FetchCommandTest, ANamedPipeAsTheOutputIsRefused) {
    SiteServer site;
    const std::string fifo = (dir / "rows.csv").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    EXPECT_EQ(Fetch(Run(site.Host(), fifo)), 4);

    EXPECT_NE(process->Stderr().find("cannot write " + fifo +
                                     ": it is a named pipe or a socket, not a regular file"),
              std::string::npos)
        << process->Stderr();
    EXPECT_TRUE(site.Requests().empty());
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

// A run killed before its first row (a CSV file) or before its end (a workbook) leaves no file
// that was not there before it.
TEST_F(FetchCommandTest, AKilledRunBeforeItsFirstRowLeavesNoNewFile) {
    for (const char* name : {"new.csv", "new.xlsx"}) {
        SCOPED_TRACE(name);
        const std::string output = (dir / name).string();
        SiteServer site{nullptr};
        site.ServeBody(SearchTarget("&pref_code=01&category_code=01"),
                       "<h3>1件</h3>\n<a href=\"/spot/1\">\n");
        site.ServeStalling("/spot/1", {"<h1>a</h1>\n", "<h1>b</h1>\n"}, std::chrono::seconds(20));
        process.emplace(Run(site.Host(), output), dir);
        ASSERT_TRUE(site.WaitForRequest("/spot/1", std::chrono::seconds(10)));
        process->Signal(SIGKILL);

        EXPECT_EQ(process->Wait(), 128 + SIGKILL);
        EXPECT_FALSE(std::filesystem::exists(output));
    }
}

// A run interrupted while an entry page is on its way (a stop signal, or a kill that gives no
// chance to tidy up) is resumed with --resume: the file is an uninterrupted run's bytes, and no
// entry was asked for twice except the one in flight, which had no row.
TEST_F(FetchCommandTest, AnInterruptedRunResumesToTheUninterruptedBytes) {
    SiteServer site;
    const std::vector<std::int32_t> categories{0};
    const std::vector<std::int32_t> prefectures{0, 12};
    const std::string expected = EngineCsv(site.Host(), categories, prefectures);
    std::vector<std::string> spots;
    for (const auto& request : site.Requests()) {
        if (!request.target.starts_with("/search"))
            spots.push_back(request.target);
    }
    ASSERT_GE(spots.size(), 8u);
    const std::string stalled = spots[5];
    std::vector<std::string> arguments = {"--area", "1,13",   "--category", "1",          "-o",
                                          Output(), "--host", site.Host(),  "--delay-ms", "0"};
    for (const int signalNumber : {SIGINT, SIGKILL}) {
        SCOPED_TRACE(strsignal(signalNumber));
        std::filesystem::remove(Output());
        site.ClearRequests();
        site.ServeStalling(stalled, {"<h1>a</h1>\n", "<h1>b</h1>\n"}, std::chrono::seconds(20));
        process.emplace(arguments, dir);
        ASSERT_TRUE(site.WaitForRequest(stalled, std::chrono::seconds(10)));
        process->Signal(signalNumber);
        EXPECT_EQ(process->Wait(), 128 + signalNumber == 128 + SIGINT ? 130 : 128 + SIGKILL);
        site.ClearSetups();

        arguments.push_back("--resume");
        EXPECT_EQ(Fetch(arguments), 0) << process->Stderr();
        arguments.pop_back();
        // The stop came in the first search: the second may list more spots than the journal
        // knows of.
        EXPECT_NE(process->Stderr().find("resuming: 5 entries fetched before, at least "),
                  std::string::npos)
            << process->Stderr();
        EXPECT_NE(process->Stderr().find(" not yet or failed (1 search not read yet); its rows "),
                  std::string::npos)
            << process->Stderr();
        EXPECT_EQ(ReadFileBytes(Output()), expected);
        std::map<std::string, int> asked;
        for (const auto& request : site.Requests())
            ++asked[request.target];
        for (const std::string& spot : spots)
            EXPECT_EQ(asked[spot], spot == stalled ? 2 : 1) << spot;
        EXPECT_TRUE(std::filesystem::is_empty(dir / "state" / "kestrova"))
            << "a finished run leaves no journal";
    }
}

// A crontab may always say --resume: with no stopped run for the file, the run starts afresh and
// says so; its stop then tells the command that continues it.
TEST_F(FetchCommandTest, AResumeWithNothingToResumeStartsAfreshAndAStopTellsHowToContinue) {
    SiteServer site;
    std::vector<std::string> arguments = Run(site.Host(), Output());
    arguments.push_back("--resume");
    EXPECT_EQ(Fetch(arguments), 0);
    EXPECT_NE(process->Stderr().find("kestrova-fetch: --resume: there is no stopped run to "
                                     "continue for " +
                                     Output() + "; starting a fresh run\n"),
              std::string::npos)
        << process->Stderr();
    EXPECT_EQ(process->Stderr().find("to continue where"), std::string::npos) << process->Stderr();
    arguments.push_back("--quiet");
    fs::remove(Output());
    EXPECT_EQ(Fetch(arguments), 0);
    // A monthly job's mail tells nothing about the fresh start nor about continuing.
    EXPECT_EQ(process->Stderr().find("--resume"), std::string::npos) << process->Stderr();

    // Stopped by SIGTERM after its first row: the journal stays, and the way on is told.
    const fs::path stopped = dir / "stopped run.csv";
    process.emplace(
        std::vector<std::string>{"--area", "13", "--category", "1", "-o", stopped.string(),
                                 "--host", site.Host(), "--quiet", "--delay-ms", "20000"},
        dir);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (CountOf(ReadFileBytes(stopped), "\r\n") < 2 &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    process->Signal(SIGTERM);
    EXPECT_EQ(process->Wait(), 143);
    EXPECT_NE(
        process->Stderr().find("kestrova-fetch: to continue where this run ended, run: " +
                               (fs::path(KESTROVA_FETCH_BIN)).string() +
                               " --area 13 --category 1 -o '" + stopped.string() + "' --host " +
                               site.Host() + " --quiet --delay-ms 20000 --resume\n"),
        std::string::npos)
        << process->Stderr();
}

// --resume needs the interrupted run's journal for the same file, selection and site.
TEST_F(FetchCommandTest, AResumeWithoutAMatchingJournalIsAUsageErrorThatSaysWhatDiffers) {
    SiteServer site;
    site.ServeStalling("/search/spots", {"", "<h3>0件</h3>\n"}, std::chrono::seconds(20));
    process.emplace(Run(site.Host(), Output()), dir);
    ASSERT_TRUE(site.WaitForRequest("/search/spots", std::chrono::seconds(10)));
    process->Signal(SIGKILL);
    process->Wait();
    const struct {
        std::vector<std::string> arguments;
        std::string says;
    } cases[] = {
        // In the words --area and --category take, not the lists' positions.
        {{"--area", "2", "--category", "1", "-o", Output(), "--host", site.Host()},
         "other prefectures: --area 1 北海道, not 2 青森県"},
        {{"--area", "1", "--category", "1,3", "-o", Output(), "--host", site.Host()},
         "other categories: --category 01 代理店, not 01 代理店,03 保険金請求先"},
        {{"--area", "1", "--category", "1", "-o", Output(), "--host", "127.0.0.1:9"},
         "on the site " + site.Host() + ", not 127.0.0.1:9"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.push_back("--resume");
        process.emplace(arguments, dir);
        EXPECT_EQ(process->Wait(), 2);
        EXPECT_NE(process->Stderr().find("--resume: "), std::string::npos) << process->Stderr();
        EXPECT_NE(process->Stderr().find(c.says), std::string::npos) << process->Stderr();
    }
}

// A killed workbook run leaves the old workbook as it was, and its staged file goes with the next
// run on that workbook; a second interrupt removes the staged file itself; a stopped run puts the
// rows it has in place.
TEST_F(FetchCommandTest, AKilledWorkbookRunLeavesTheOldFileAndNoStagedFileStays) {
    const std::string workbook = (dir / "out.xlsx").string();
    WriteFileBytes(workbook, "old workbook");
    const auto stagedFiles = [&] {
        std::size_t count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            count += entry.path().filename().string().starts_with(".~kv");
        return count;
    };
    const struct {
        std::vector<int> signals;
        bool firstRowDone;  // the stop comes while the second entry page is on its way
        int status;
        bool replaced;
        std::size_t staged;
    } cases[] = {
        {{SIGKILL}, true, 128 + SIGKILL, false, 1u},
        {{SIGINT, SIGINT}, false, 130, false, 0u},
        {{SIGINT}, true, 130, true, 0u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signals.size() == 2 ? "two interrupts" : strsignal(c.signals[0]));
        SiteServer site{nullptr};
        site.ServeBody(SearchTarget("&pref_code=01&category_code=01"),
                       "<h3>2件</h3>\n<a href=\"/spot/1\">\n<a href=\"/spot/2\">\n");
        const std::string stalled = c.firstRowDone ? "/spot/2" : "/spot/1";
        site.ServeBody("/spot/1", "<h1>窓口</h1>\n");
        site.ServeStalling(stalled, {"<h1>a</h1>\n", "<h1>b</h1>\n"}, std::chrono::seconds(20));
        process.emplace(Run(site.Host(), workbook), dir);
        ASSERT_TRUE(site.WaitForRequest(stalled, std::chrono::seconds(10)));
        for (const int signalNumber : c.signals) {
            process->Signal(signalNumber);
            // Apart, so that two are not merged into one pending signal.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_EQ(process->Wait(), c.status);
        if (c.replaced) {
            EXPECT_TRUE(ReadFileBytes(workbook).starts_with("PK\x03\x04"));
            EXPECT_NE(process->Stderr().find("interrupted; 1 row kept in " + workbook),
                      std::string::npos)
                << process->Stderr();
        } else {
            EXPECT_EQ(ReadFileBytes(workbook), "old workbook");
        }
        EXPECT_EQ(stagedFiles(), c.staged);
    }
}

// `kestrova-fetch ... 2>&1 | head -1`: the reader goes after one line; the run goes on to its
// end and cleans up. With the CSV on that pipe too, the run ends on the write error.
TEST_F(FetchCommandTest, AReaderThatGoesAwayNeverEndsTheCommand) {
    SiteServer site;
    const std::vector<std::string> toFile = {"--area", "13",     "--category", "1",          "-o",
                                             Output(), "--host", site.Host(),  "--delay-ms", "300"};
    process.emplace(toFile, dir, Streams::Pipe);
    EXPECT_EQ(process->ReadLine(), "[1/1] 東京都 - 代理店 5件  0/5 entries, 0:00 elapsed");
    process->CloseReader();  // the closing line comes more than a second later
    EXPECT_EQ(process->Wait(), 0);
    EXPECT_TRUE(process->TempFolderEmpty());
    EXPECT_EQ(CountOf(ReadFileBytes(Output()), "\r\n"), 6u);

    process.emplace(Run(site.Host(), "-"), dir, Streams::Pipe);
    process->CloseReader();
    EXPECT_EQ(process->Wait(), 5);
    EXPECT_TRUE(process->TempFolderEmpty());
}

TEST_F(FetchCommandTest, ARunRemovesTheTempFoldersOfKilledRunsOnly) {
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    const std::filesystem::path tmp = dir / "tmp";
    const std::string endedRun = "kestrova-fetch-" + std::to_string(ended) + "-";
    const std::filesystem::path killed = tmp / (endedRun + "aB3dE6");
    const std::filesystem::path live =
        tmp / ("kestrova-fetch-" + std::to_string(::getpid()) + "-aB3dE6");
    const std::filesystem::path otherName = tmp / "kestrova-fetch-aB3dE6";
    const std::filesystem::path otherUser = tmp / (endedRun + "uSer00");
    const std::filesystem::path link = tmp / (endedRun + "l1nk00");
    const std::filesystem::path linked = dir / "linked";
    for (const auto& folder : {killed, live, otherName, otherUser, linked}) {
        std::filesystem::create_directories(folder);
        WriteFileBytes(folder / "tmp.dat", "page");
    }
    std::filesystem::create_directory_symlink(linked, link);
    const bool chowned = ::chown(otherUser.c_str(), ::geteuid() + 1, ::getegid()) == 0;

    SiteServer emptySite{nullptr};
    emptySite.ServeBody("/search/spots", "<h3>0件</h3>\n");
    process.emplace(Run(emptySite.Host(), Output()), dir);
    EXPECT_EQ(process->Wait(), 1);
    EXPECT_FALSE(std::filesystem::exists(killed));
    EXPECT_TRUE(std::filesystem::exists(live / "tmp.dat"));
    EXPECT_TRUE(std::filesystem::exists(otherName / "tmp.dat"));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(std::filesystem::exists(linked / "tmp.dat"));
    EXPECT_EQ(std::filesystem::exists(otherUser / "tmp.dat"), chowned);
}

// Started with standard input, output or error closed (`2>&-`): the CSV never takes the closed
// descriptor, so no progress line or closing line ends up among its rows.
TEST_F(FetchCommandTest, AClosedStandardStreamNeverBecomesTheCsv) {
    SiteServer site;
    const std::int32_t first[] = {0};
    const std::string expected = EngineCsv(site.Host(), first, first);

    std::filesystem::create_directories(dir / "tmp");
    for (const char* closing : {"0<&-", "1>&-", "2>&-"}) {
        std::filesystem::remove(Output());
        std::vector<std::string> arguments = {"-c", std::string("exec \"$0\" \"$@\" ") + closing,
                                              KESTROVA_FETCH_BIN};
        for (const std::string& argument : Run(site.Host(), Output()))
            arguments.push_back(argument);
        const ChildOptions options{{"TMPDIR=" + (dir / "tmp").string(), "LC_ALL=C.UTF-8",
                                    "XDG_STATE_HOME=" + (dir / "state").string()},
                                   dir / "stdout",
                                   dir / "stderr"};
        EXPECT_EQ(RunToEnd("/bin/sh", arguments, options), 0) << closing;
        const std::string written = ReadFileBytes(Output());
        EXPECT_TRUE(written == expected)
            << closing << ": " << written.size() << " bytes, expected " << expected.size();
        EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp")) << closing;
    }
}

}  // namespace
}  // namespace kestrova::test
