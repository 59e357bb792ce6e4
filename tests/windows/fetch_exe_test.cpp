// kestrova-fetch.exe, cross-built and run under Wine, against the simulated site on loopback:
// the same CSV bytes as the Linux command for the same selection (also with failed pages), the
// same workbook cells, a Japanese-named output path, and a run stopped by Ctrl-C.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/workbook_check.h"
#include "testsite/expected_rows.h"
#include "testsite/site_server.h"

namespace kestrova::test {
namespace {

namespace fs = std::filesystem;
using testsite::SiteServer;

constexpr const char* kQuery = "&pref_code=13&category_code=01";  // 東京都 × 代理店

std::size_t LineCount(const std::string& text) {
    std::size_t count = 0;
    for (char c : text)
        count += c == '\n' ? 1 : 0;
    return count;
}

// The folders the Windows runs in this Wine prefix left in the user's temp folder.
std::vector<fs::path> WindowsRunFoldersLeft() {
    std::vector<fs::path> left;
    const char* prefix = std::getenv("WINEPREFIX");
    if (prefix == nullptr)
        return left;
    std::error_code ec;
    for (const auto& user : fs::directory_iterator(fs::path(prefix) / "drive_c" / "users", ec)) {
        for (const fs::path& temp : {user.path() / "Temp", user.path() / "AppData/Local/Temp"}) {
            for (const auto& entry : fs::directory_iterator(temp, ec)) {
                if (entry.path().filename().string().starts_with("kestrova-fetch-"))
                    left.push_back(entry.path());
            }
        }
    }
    return left;
}

class FetchExeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        spotIds = testsite::ExpectedSpotIds(testsite::DefaultSiteModel(), kQuery);
        ASSERT_GE(spotIds.size(), 3u);
        fs::create_directory(dir / "tmp");
    }

    std::vector<std::string> Selection(const fs::path& output, int delayMs = 0) const {
        return {"--area",        "13",     "--category", "01",         "--output",
                output.string(), "--host", site.Host(),  "--delay-ms", std::to_string(delayMs)};
    }

    int RunLinux(const std::vector<std::string>& arguments) const {
        return RunToEnd(KESTROVA_FETCH_BIN, arguments,
                        {{"TMPDIR=" + (dir / "tmp").string(), "LC_ALL=C.UTF-8"},
                         dir / "linux.log",
                         dir / "linux.log"});
    }

    // Wine reads the command line in the terminal's encoding: UTF-8 for the Japanese names.
    int RunWindows(const std::vector<std::string>& arguments) const {
        std::vector<std::string> command{KESTROVA_FETCH_EXE};
        command.insert(command.end(), arguments.begin(), arguments.end());
        return RunToEnd(KESTROVA_WINE, command,
                        {{"LC_ALL=C.UTF-8"}, dir / "windows.log", dir / "windows.log"});
    }

    std::string WindowsLog() const { return ReadFileBytes(dir / "windows.log"); }

    SiteServer site;
    TempFolder dir;
    std::vector<std::string> spotIds;
};

// Byte for byte the Linux command's file, written to a folder and file with Japanese names,
// and the closing line names that file in UTF-8.
TEST_F(FetchExeTest, WritesTheLinuxCommandsCsvToAJapanesePath) {
    const fs::path folder = dir / "\xE5\x87\xBA\xE5\x8A\x9B";                     // 出力
    const fs::path output = folder / "\xE4\xBB\xA3\xE7\x90\x86\xE5\xBA\x97.csv";  // 代理店.csv
    fs::create_directory(folder);
    ASSERT_EQ(RunLinux(Selection(dir / "linux.csv")), 0) << ReadFileBytes(dir / "linux.log");
    ASSERT_EQ(RunWindows(Selection(output)), 0) << WindowsLog();

    const std::string linuxCsv = ReadFileBytes(dir / "linux.csv");
    EXPECT_EQ(LineCount(linuxCsv), spotIds.size() + 1);
    EXPECT_EQ(ReadFileBytes(output), linuxCsv);
    EXPECT_NE(WindowsLog().find(output.filename().string()), std::string::npos) << WindowsLog();
    EXPECT_TRUE(WindowsRunFoldersLeft().empty());
}

// The workbook holds the Linux command's CSV rows, the spreadsheet traps of 北海道 × 代理店
// included, as the Linux command's workbook does; nothing is left beside it.
TEST_F(FetchExeTest, WritesAWorkbookWithTheLinuxCommandsCellsToAJapanesePath) {
    const fs::path folder = dir / "\xE5\x87\xBA\xE5\x8A\x9B";                      // 出力
    const fs::path output = folder / "\xE4\xBB\xA3\xE7\x90\x86\xE5\xBA\x97.xlsx";  // 代理店.xlsx
    fs::create_directory(folder);
    const auto hokkaidoAndTokyo = [&](const fs::path& file) {
        std::vector<std::string> arguments = Selection(file);
        arguments[1] = "1,13";
        return arguments;
    };
    ASSERT_EQ(RunLinux(hokkaidoAndTokyo(dir / "linux.csv")), 0) << ReadFileBytes(dir / "linux.log");
    ASSERT_EQ(RunLinux(hokkaidoAndTokyo(dir / "linux.xlsx")), 0)
        << ReadFileBytes(dir / "linux.log");
    ASSERT_EQ(RunWindows(hokkaidoAndTokyo(output)), 0) << WindowsLog();

    std::vector<std::string> ids;
    for (const char* query : {"&pref_code=01&category_code=01", kQuery}) {
        for (const std::string& id : testsite::ExpectedSpotIds(testsite::DefaultSiteModel(), query))
            ids.push_back(id);
    }
    EXPECT_EQ(
        WorkbookProblems(dir / "linux.xlsx", testsite::ExpectedCellsCsv(
                                                 testsite::DefaultSiteModel(), ids, site.Host())),
        "");
    EXPECT_EQ(WorkbookProblemsAgainst(output, dir / "linux.xlsx"), "");
    std::vector<fs::path> besideIt;
    for (const auto& entry : fs::directory_iterator(folder))
        besideIt.push_back(entry.path());
    EXPECT_EQ(besideIt, std::vector<fs::path>{output});
    EXPECT_TRUE(WindowsRunFoldersLeft().empty());
}

// The lines telling the pages that could not be fetched, in order.
std::vector<std::string> FailureLines(const std::string& log) {
    std::vector<std::string> lines;
    const std::regex failure("could not fetch[^\r\n]*");
    for (auto at = std::sregex_iterator(log.begin(), log.end(), failure);
         at != std::sregex_iterator(); ++at)
        lines.push_back(at->str());
    return lines;
}

// Failed entry pages: exit status 6 from both, the same rows (a failed page's row holds only
// the code and the URL), and each failure told in the same words.
TEST_F(FetchExeTest, FailedPagesGiveTheLinuxCommandsRowsAndExitStatus) {
    site.ServeBody("/spot/" + spotIds[1], "gone", 404);
    site.RedirectLoop("/spot/" + spotIds[2]);
    site.CloseWithoutResponse("/spot/" + spotIds[3]);  // tried three times
    EXPECT_EQ(RunLinux(Selection(dir / "linux.csv")), 6) << ReadFileBytes(dir / "linux.log");
    EXPECT_EQ(RunWindows(Selection(dir / "windows.csv")), 6) << WindowsLog();

    const std::string csv = ReadFileBytes(dir / "windows.csv");
    EXPECT_EQ(csv, ReadFileBytes(dir / "linux.csv"));
    testsite::CsvFields failedRow{};
    failedRow[0] = spotIds[1];
    failedRow[16] = "http://" + site.Host() + "/spot/" + spotIds[1];
    EXPECT_NE(csv.find(testsite::CsvLine(failedRow)), std::string::npos) << csv;
    const std::vector<std::string> told = FailureLines(WindowsLog());
    EXPECT_EQ(told.size(), 3u) << WindowsLog();
    EXPECT_EQ(told, FailureLines(ReadFileBytes(dir / "linux.log")));
    // A 404 is not asked again: one request from each command.
    std::size_t missingRequests = 0;
    for (const auto& request : site.Requests())
        missingRequests += request.target == "/spot/" + spotIds[1] ? 1 : 0;
    EXPECT_EQ(missingRequests, 2u);
}

// kestrova-fetch.exe run with `arguments` on Wine's console, which `script` gives a pseudo-
// terminal: its exit status and what the console showed, as text.
std::pair<int, std::string> OnTheConsole(const std::vector<std::string>& arguments,
                                         const fs::path& dir) {
    std::string command = std::string("'") + KESTROVA_WINE + "' '" + KESTROVA_FETCH_EXE + "'";
    for (const std::string& argument : arguments)
        command += " '" + argument + "'";
    const int status = RunToEnd("/usr/bin/script", {"-qec", command, "/dev/null"},
                                {{"LC_ALL=C.UTF-8"}, dir / "script.out", dir / "script.out"});
    // The console draws its screen with cursor moves: one column forward stands for a space.
    std::string screen =
        std::regex_replace(ReadFileBytes(dir / "script.out"), std::regex("\x1b\\[1C"), " ");
    return {status, std::regex_replace(screen, std::regex("\x1b\\[[0-9;?]*[A-Za-z]"), "")};
}

// On a console (Wine's, on a pseudo-terminal) the Japanese progress and messages read as such.
TEST_F(FetchExeTest, TheConsoleShowsJapaneseText) {
    const auto [status, screen] = OnTheConsole(Selection(dir / "windows.csv"), dir.Path());
    ASSERT_EQ(status, 0) << screen;
    EXPECT_NE(screen.find("\xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD - "
                          "\xE4\xBB\xA3\xE7\x90\x86\xE5\xBA\x97"),  // 東京都 - 代理店
              std::string::npos)
        << screen;
    EXPECT_NE(screen.find("rows written to"), std::string::npos) << screen;
}

// The help and the lists on the console: their Japanese reads whole, not split into stray bytes
// by writes of one byte at a time.
TEST_F(FetchExeTest, TheConsoleShowsTheHelpAndTheListsWhole) {
    const struct {
        const char* argument;
        std::vector<const char*> texts;
    } cases[] = {
        {"--help",
         {"--area 13,\xE5\xA4\xA7\xE9\x98\xAA\xE5\xBA\x9C",   // 大阪府
          "--area \xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD "      // 東京都
          "--category \xE4\xBB\xA3\xE7\x90\x86\xE5\xBA\x97",  // 代理店
          "Exit status:", "stopped by Ctrl-C or Ctrl-Break"}},
        // Single spaces only: the console may draw a run of blanks as one cursor move.
        {"--list",
         {"\xE6\x9D\xB1\xE4\xBA\xAC\xE9\x83\xBD",  // 東京都
          "\xE6\xB2\x96\xE7\xB8\x84\xE7\x9C\x8C",  // 沖縄県
          "\xE3\x82\xB5\xE3\x83\xBC\xE3\x83\x93\xE3\x82\xB9"
          "\xE3\x82\xBB\xE3\x83\xB3\xE3\x82\xBF\xE3\x83\xBC"}},  // サービスセンター
    };
    for (const auto& c : cases) {
        const auto [status, screen] = OnTheConsole({c.argument}, dir.Path());
        ASSERT_EQ(status, 0) << screen;
        for (const char* text : c.texts)
            EXPECT_NE(screen.find(text), std::string::npos) << text << "\n" << screen;
    }
}

// What is no run ends as on Linux: the version, and a stray argument beside it.
TEST_F(FetchExeTest, ArgumentsEndAsOnLinux) {
    const std::vector<std::string> lines[] = {
        {"--version"},
        {"--version", "extra"},
        {"--help", "stray"},
        {"--area", "13", "--category", "01", "--output", "x.csv", "--host", "[1::2::3]:8080"},
    };
    for (const std::vector<std::string>& arguments : lines) {
        const int status = RunLinux(arguments);
        EXPECT_EQ(RunWindows(arguments), status) << arguments.back() << "\n" << WindowsLog();
        EXPECT_EQ(status, arguments.size() == 1 ? 0 : 2) << arguments.back();
    }
}

// Ctrl-C as a console control event: the run ends within a second or so with exit status 130,
// keeps the rows written so far, and leaves no temp folder.
TEST_F(FetchExeTest, CtrlCStopsTheRunAndKeepsItsRows) {
    const fs::path trigger = dir / "send-ctrl-c";
    std::thread sender([&] {
        // The second entry page asked for: one row is in the file, the run is in its pause.
        site.WaitForRequest("/spot/" + spotIds[1], std::chrono::seconds(60));
        std::ofstream(trigger) << "now";
    });
    // Wine delivers console events only to a console on a terminal: `script` gives it one.
    std::string command = std::string("'") + KESTROVA_WINE + "' '" + KESTROVA_CONSOLE_EVENT_RUN +
                          "' '" + trigger.string() + "' '" + (dir / "windows.log").string() +
                          "' '" + KESTROVA_FETCH_EXE + "'";
    for (const std::string& argument : Selection(dir / "windows.csv", 3000))
        command += " '" + argument + "'";
    const int status = RunToEnd("/usr/bin/script", {"-qec", command, "/dev/null"},
                                {{"LC_ALL=C.UTF-8"}, dir / "script.out", dir / "script.out"});
    sender.join();

    EXPECT_EQ(status, 130) << WindowsLog();
    std::smatch took;
    const std::string log = WindowsLog();
    ASSERT_TRUE(std::regex_search(log, took, std::regex("stop_to_end_ms=(\\d+)"))) << log;
    EXPECT_LT(std::stoi(took[1]), 5000);  // within a second, with room for a busy machine
    EXPECT_NE(log.find("interrupted"), std::string::npos) << log;
    const std::string csv = ReadFileBytes(dir / "windows.csv");
    EXPECT_GE(LineCount(csv), 2u);  // the header and the first row at least
    EXPECT_LT(LineCount(csv), spotIds.size() + 1);
    EXPECT_EQ(csv.back(), '\n');  // whole rows only
    EXPECT_TRUE(WindowsRunFoldersLeft().empty());
}

}  // namespace
}  // namespace kestrova::test
