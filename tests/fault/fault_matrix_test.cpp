// A run meets one fault at a time, through the run (CarryOutRun) and through kestrova-fetch. Every
// run must end with the right outcome, its CSV file closed and holding exactly the rows it
// wrote (or untouched when nothing could be fetched), every failed page told, and no temp file
// left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/fetch_command.h"
#include "common/cp932.h"
#include "run/run.h"
#include "tests/fault/fault_world.h"
#include "testsite/site_pages.h"

namespace kestrova::test {
namespace {

using namespace std::chrono_literals;

// What the CSV file must hold after the run.
enum class Rows {
    All,               // every spot's full row
    FaultedSpotEmpty,  // the faulted spot's row has its code and URL only
    HeaderOnly,
    NoFile,  // no CSV file was made
};

struct FaultCase {
    const char* name;
    void (*arrange)(World&);
    // CarryOutRun: 300 ms stall timeout, 64 KiB body cap, 10 ms retry waits.
    RunOutcome runOutcome;
    Rows runRows;
    std::size_t runFailures;
    // Requests for the faulted page (the faulted spot, or the search when it is the search
    // that fails); 0 when nothing may be fetched at all, -1 to leave it unchecked.
    int faultedRequests;
    bool runError;  // the run ends on an error of its own (RunResult::error)
    // kestrova-fetch: its own limits (60 s stall, 64 MiB), retry waits of 1 s and 2 s.
    int commandStatus;
    Rows commandRows;
    // Words every failure's reason holds (the run's and the command's); "" when none fails.
    const char* reason;
};

std::string FaultedSpotPage(const World& world) {
    return testsite::AnswerSiteRequest(testsite::DefaultSiteModel(), world.FaultedSpotPath()).body;
}

// The spot page, broken off right before the line that opens the 電話番号 row: cut short, it
// would give a plausible row with some columns missing.
void CutSpotBody(World& world) {
    const std::string page = FaultedSpotPage(world);
    const std::size_t cut = page.rfind('\n', page.find("<th>電話番号</th>")) + 1;
    world.site.ServeCutBody(world.FaultedSpotPath(), page, cut);
}

void StallSpotBody(World& world) {
    const std::string page = FaultedSpotPage(world);
    const std::size_t cut = page.rfind('\n', page.find("<th>電話番号</th>")) + 1;
    world.site.ServeStalling(world.FaultedSpotPath(), {page.substr(0, cut), page.substr(cut)},
                             std::chrono::milliseconds(1'500));
}

// The regular file a path is put under, so that nothing can be created there, even by root.
std::filesystem::path UnderRegularFile(const World& world, const char* name) {
    WriteFileBytes(world.dir / "plain-file", "x");
    return world.dir / "plain-file" / name;
}

// The faulted spot answered with exactly these bytes, each time it is asked.
void SpotAnswers(World& world, std::string bytes) {
    world.UseHostile({testsite::RawAnswer(std::move(bytes))});
}

// The spot page sent chunked in one chunk that promises `promised` bytes more than it holds,
// and the connection ended there.
void SpotChunksCutOff(World& world, std::size_t promised) {
    const std::string page = FaultedSpotPage(world);
    std::ostringstream size;
    size << std::hex << page.size() + promised;
    SpotAnswers(world, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n" + size.str() +
                           "\r\n" + page);
}

constexpr const char* kCutPage = "cut off after ";

const FaultCase kCases[] = {
    {"SearchConnectionClosed", [](World& w) { w.site.CloseWithoutResponse("/search/spots"); },
     RunOutcome::SiteUnreachable, Rows::NoFile, 1, 3, false, exit_status::kSiteUnreachable,
     Rows::NoFile, "connection closed before any answer"},
    // A site that answers, even with errors only, is no unreachable site.
    {"SearchServerError",
     [](World& w) { w.site.ServeBody("/search/spots", "<h1>Internal Server Error</h1>\n", 500); },
     RunOutcome::SearchesFailed, Rows::NoFile, 1, 3, false, exit_status::kSearchesFailed,
     Rows::NoFile, "HTTP 500"},
    {"SearchTooLarge",
     [](World& w) {
         w.site.ServeLargeBody("/search/spots", std::size_t{65} << 20,
                               testsite::BodyLength::Announced);
     },
     RunOutcome::SearchesFailed, Rows::NoFile, 1, 1, false, exit_status::kSearchesFailed,
     Rows::NoFile, "larger than 64 "},
    {"SpotConnectionClosed", [](World& w) { w.site.CloseWithoutResponse(w.FaultedSpotPath()); },
     RunOutcome::RowsWithFailures, Rows::FaultedSpotEmpty, 1, 3, false,
     exit_status::kRowsWithFailures, Rows::FaultedSpotEmpty, "connection closed before any answer"},
    {"SpotResetBeforeBody",
     [](World& w) { w.UseHostile({testsite::ResetAfter(FaultedSpotPage(w), 0)}); },
     RunOutcome::RowsWithFailures, Rows::FaultedSpotEmpty, 1, 3, false,
     exit_status::kRowsWithFailures, Rows::FaultedSpotEmpty, "cut off after 0 of "},
    {"SpotResetAtByte1800",
     [](World& w) { w.UseHostile({testsite::ResetAfter(FaultedSpotPage(w), 1800)}); },
     RunOutcome::RowsWithFailures, Rows::FaultedSpotEmpty, 1, 3, false,
     exit_status::kRowsWithFailures, Rows::FaultedSpotEmpty, "cut off after 1,800 of "},
    {"SpotResetInTheHeaders",
     [](World& w) {
         w.UseHostile({testsite::RawAnswerThenReset(
             "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\nContent-Type: text/h")});
     },
     RunOutcome::RowsWithFailures, Rows::FaultedSpotEmpty, 1, 3, false,
     exit_status::kRowsWithFailures, Rows::FaultedSpotEmpty, "cut off in the headers"},
    {"SpotBodyCut", CutSpotBody, RunOutcome::RowsWithFailures, Rows::FaultedSpotEmpty, 1, 3, false,
     exit_status::kRowsWithFailures, Rows::FaultedSpotEmpty, kCutPage},
    // Chunked, the page has no length to compare with: the connection's end before the last
    // chunk cuts it off, in a chunk or between chunks.
    {"SpotChunksCutOff", [](World& w) { SpotChunksCutOff(w, 0); }, RunOutcome::RowsWithFailures,
     Rows::FaultedSpotEmpty, 1, 3, false, exit_status::kRowsWithFailures, Rows::FaultedSpotEmpty,
     kCutPage},
    {"SpotChunkLongerThanItsData", [](World& w) { SpotChunksCutOff(w, 100); },
     RunOutcome::RowsWithFailures, Rows::FaultedSpotEmpty, 1, 3, false,
     exit_status::kRowsWithFailures, Rows::FaultedSpotEmpty, kCutPage},
    {"SpotServerErrorWithPlainBody",
     [](World& w) { w.UseHostile({testsite::PlainAnswer(500, "Internal Server Error")}); },
     RunOutcome::RowsWithFailures, Rows::FaultedSpotEmpty, 1, 3, false,
     exit_status::kRowsWithFailures, Rows::FaultedSpotEmpty, "HTTP 500"},
    {"SpotBusyTwiceThenAnswers",
     [](World& w) {
         const testsite::HostileScript busy = testsite::PlainAnswer(503, "busy");
         w.UseHostile({busy, busy, testsite::SiteAnswer()});
     },
     RunOutcome::RowsWritten, Rows::All, 0, 3, false, exit_status::kRowsWritten, Rows::All, ""},
    {"SpotNotFound",
     [](World& w) { w.site.ServeBody(w.FaultedSpotPath(), testsite::RenderNotFoundPage(), 404); },
     RunOutcome::RowsWithFailures, Rows::FaultedSpotEmpty, 1, 1, false,
     exit_status::kRowsWithFailures, Rows::FaultedSpotEmpty, "HTTP 404"},
    // The command's stall timeout is far longer than the stall: its row is whole.
    {"SpotBodyStalls", StallSpotBody, RunOutcome::RowsWithFailures, Rows::FaultedSpotEmpty, 1, 3,
     false, exit_status::kRowsWritten, Rows::All, "no data for "},
    {"SpotBodyTooLarge",
     [](World& w) {
         w.site.ServeLargeBody(w.FaultedSpotPath(), std::size_t{65} << 20,
                               testsite::BodyLength::Announced);
     },
     RunOutcome::RowsWithFailures, Rows::FaultedSpotEmpty, 1, 1, false,
     exit_status::kRowsWithFailures, Rows::FaultedSpotEmpty, "larger than 64 "},
    // Answers that another attempt would not mend are asked once, and told as what they are.
    {"SpotHugeHeaderLine",
     [](World& w) {
         SpotAnswers(w, "HTTP/1.1 200 OK\r\nX-Huge: " + std::string(std::size_t{2} << 20, 'a') +
                            "\r\nContent-Length: 2\r\n\r\nok");
     },
     RunOutcome::RowsWithFailures, Rows::FaultedSpotEmpty, 1, 1, false,
     exit_status::kRowsWithFailures, Rows::FaultedSpotEmpty, "headers larger than 100 KiB"},
    {"SpotAnswerWithoutStatusLine", [](World& w) { SpotAnswers(w, FaultedSpotPage(w)); },
     RunOutcome::RowsWithFailures, Rows::FaultedSpotEmpty, 1, 1, false,
     exit_status::kRowsWithFailures, Rows::FaultedSpotEmpty, "not an HTTP answer"},
    {"SpotMalformedStatusLine",
     [](World& w) { SpotAnswers(w, "HTTP/1.1 2OO OK\r\nContent-Length: 2\r\n\r\nok"); },
     RunOutcome::RowsWithFailures, Rows::FaultedSpotEmpty, 1, 1, false,
     exit_status::kRowsWithFailures, Rows::FaultedSpotEmpty, "not an HTTP answer"},
    // A gzip body read as text would give an empty row that looks whole.
    {"SpotUnaskedGzip",
     [](World& w) {
         const std::string gzipped =
             "\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\x03\x00"
             "\x00\x00\x00\x00\x00\x00\x00\x00";
         SpotAnswers(w, "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: " +
                            std::to_string(gzipped.size()) + "\r\n\r\n" + gzipped);
     },
     RunOutcome::RowsWithFailures, Rows::FaultedSpotEmpty, 1, 1, false,
     exit_status::kRowsWithFailures, Rows::FaultedSpotEmpty,
     "compressed answer that was not asked for"},
    {"SpotRedirectLoop", [](World& w) { w.site.RedirectLoop(w.FaultedSpotPath()); },
     RunOutcome::RowsWithFailures, Rows::FaultedSpotEmpty, 1, 11, false,
     exit_status::kRowsWithFailures, Rows::FaultedSpotEmpty, "too many redirects"},
    {"ClosedPort",
     [](World& w) {
         static const testsite::ClosedPort closed;  // outlives every run that uses it
         w.host = closed.Host();
     },
     RunOutcome::SiteUnreachable, Rows::NoFile, 1, -1, false, exit_status::kSiteUnreachable,
     Rows::NoFile, "connection refused"},
    {"HostNameNotFound", [](World& w) { w.host = "nonexistent.invalid"; },
     RunOutcome::SiteUnreachable, Rows::NoFile, 1, -1, false, exit_status::kSiteUnreachable,
     Rows::NoFile, "host name not found"},
    {"OutputFolderIsAFile", [](World& w) { w.output = UnderRegularFile(w, "out.csv"); },
     RunOutcome::OutputNotWritable, Rows::NoFile, 0, 0, true, exit_status::kOutputNotWritable,
     Rows::NoFile, ""},
    {"OutputIsAFolder", [](World& w) { std::filesystem::create_directory(w.output); },
     RunOutcome::OutputNotWritable, Rows::NoFile, 0, 0, true, exit_status::kOutputNotWritable,
     Rows::NoFile, ""},
    // The run's tmp.dat cannot be made: no page can be stored, which is the run's own error,
    // not the site's. The command makes a private temp folder first and stops before the run.
    {"TempFileNotCreatable",
     [](World& w) {
         w.tempFile = UnderRegularFile(w, "tmp.dat");
         w.commandTempDir = w.tempFile.parent_path();
     },
     RunOutcome::Failed, Rows::NoFile, 0, -1, true, exit_status::kRunError, Rows::NoFile, ""},
};

std::string ExpectedCsv(const World& world, Rows rows) {
    if (rows == Rows::HeaderOnly)
        return CsvWith({});
    std::vector<testsite::CsvFields> expected = world.CleanRows();
    if (rows == Rows::FaultedSpotEmpty) {
        testsite::CsvFields& faulted = expected.at(1);
        const testsite::CsvFields clean = faulted;
        faulted = {};
        faulted[0] = clean[0];
        faulted[16] = clean[16];
    }
    return CsvWith(expected);
}

void ExpectCsv(const World& world, Rows rows) {
    if (rows == Rows::NoFile) {
        EXPECT_FALSE(std::filesystem::exists(world.output) &&
                     !std::filesystem::is_directory(world.output))
            << "a file was made";
        return;
    }
    EXPECT_EQ(ReadFileBytes(world.output), ExpectedCsv(world, rows));
}

// The page whose requests a case counts.
std::string FaultedTarget(const World& world, const FaultCase& fault) {
    return std::string(fault.name).rfind("Search", 0) == 0 ? "/search/spots"
                                                           : world.FaultedSpotPath();
}

// Names the case in the test's output instead of dumping its bytes.
void PrintTo(const FaultCase& fault, std::ostream* out) {
    *out << fault.name;
}

class FaultMatrix : public ::testing::TestWithParam<FaultCase> {};

// Tells the failures as they come, like a front end does.
class FailureObserver : public CountingObserver {
  public:
    void PageFailed(const PageFailure& failure) override { told.push_back(failure); }
    std::vector<PageFailure> told;
};

TEST_P(FaultMatrix, RunEndsWithItsRowsKept) {
    const FaultCase& fault = GetParam();
    World world;
    fault.arrange(world);
    FailureObserver observer;
    const RunResult result =
        CarryOutRun(world.RunSettings(), world.RunSelection(), observer, NoStop());

    EXPECT_EQ(result.Outcome(), fault.runOutcome) << result.problem.text;
    EXPECT_EQ(result.end == RunEnd::Failed || result.end == RunEnd::NotStarted, fault.runError)
        << result.problem.text;
    EXPECT_EQ(result.rowsWritten, observer.spotsDone) << "every spot told as done has its row";
    ExpectCsv(world, fault.runRows);
    EXPECT_EQ(result.failures.size(), fault.runFailures);
    EXPECT_EQ(observer.told.size(), result.failures.size());
    for (const PageFailure& failure : result.failures)
        EXPECT_NE(failure.reason.find(fault.reason), std::string::npos) << failure.reason;
    if (fault.faultedRequests == 0) {
        EXPECT_TRUE(world.site.Requests().empty()) << "a run that could not start fetched pages";
        EXPECT_TRUE(world.hostile.Targets().empty()) << "a run that could not start fetched pages";
    } else if (fault.faultedRequests > 0) {
        EXPECT_EQ(world.RequestsFor(FaultedTarget(world, fault)),
                  static_cast<std::size_t>(fault.faultedRequests));
    }
    EXPECT_FALSE(std::filesystem::exists(world.tempFile)) << "the temp file was left behind";
}

TEST_P(FaultMatrix, CommandEndsWithItsRowsKept) {
    const FaultCase& fault = GetParam();
    World world;
    fault.arrange(world);
    const std::filesystem::path log = world.dir / "command.log";
    const int status = RunFetchCommand(world.CommandArguments(), world.commandTempDir, log);

    const std::string told = ReadFileBytes(log);
    EXPECT_EQ(status, fault.commandStatus) << told;
    ExpectCsv(world, fault.commandRows);
    if (status == exit_status::kRowsWithFailures || status == exit_status::kSiteUnreachable ||
        status == exit_status::kSearchesFailed) {
        EXPECT_NE(told.find(std::string(": ") + fault.reason), std::string::npos) << told;
    }
    if (std::filesystem::is_directory(world.commandTempDir)) {
        EXPECT_TRUE(std::filesystem::is_empty(world.commandTempDir)) << "a temp file was left";
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultMatrix, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace kestrova::test
