// A run meets one fault at a time, through the job (RunJob) and through kestrova-fetch. Every
// run must end with the right outcome, its CSV file closed and holding exactly the rows it
// wrote, and no temp file left behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/fetch_command.h"
#include "common/cp932.h"
#include "fetch/fetch_job.h"
#include "tests/fault/fault_world.h"
#include "testsite/site_pages.h"

namespace kestrova::test {
namespace {

// What the CSV file must hold after the run.
enum class Rows {
    All,                     // every spot's full row
    FaultedSpotEmpty,        // the faulted spot's row has its code and URL only
    FaultedSpotUpToAddress,  // the faulted spot's page broke off after the 住所 row
    FaultedSpotNotFound,     // the faulted spot's row holds what the site's 404 page gives
    HeaderOnly,
    NoFile,  // nothing was fetched and no CSV file was made
};

struct FaultCase {
    const char* name;
    void (*arrange)(World&);
    JobOutcome jobOutcome;  // RunJob: 300 ms stall timeout, 64 KiB body cap
    Rows jobRows;
    int commandStatus;  // kestrova-fetch: its own limits (60 s stall, 64 MiB); 6: pages failed
    Rows commandRows;
};

// The spot page, broken off right before the line that opens the 電話番号 row.
std::string PageUpToAddress(const World& world, std::size_t* cut) {
    const std::string page =
        testsite::AnswerSiteRequest(testsite::DefaultSiteModel(), world.FaultedSpotPath()).body;
    *cut = page.rfind('\n', page.find("<th>電話番号</th>")) + 1;
    return page;
}

void CutSpotBody(World& world) {
    std::size_t cut = 0;
    std::string page = PageUpToAddress(world, &cut);
    world.site.ServeCutBody(world.FaultedSpotPath(), std::move(page), cut);
}

void StallSpotBody(World& world) {
    std::size_t cut = 0;
    const std::string page = PageUpToAddress(world, &cut);
    world.site.ServeStalling(world.FaultedSpotPath(), {page.substr(0, cut), page.substr(cut)},
                             std::chrono::milliseconds(1'500));
}

// The regular file a path is put under, so that nothing can be created there, even by root.
std::filesystem::path UnderRegularFile(const World& world, const char* name) {
    WriteFileBytes(world.dir / "plain-file", "x");
    return world.dir / "plain-file" / name;
}

const FaultCase kCases[] = {
    {"SearchConnectionClosed", [](World& w) { w.site.CloseWithoutResponse("/search/spots"); },
     JobOutcome::SiteUnreachable, Rows::HeaderOnly, exit_status::kSiteUnreachable,
     Rows::HeaderOnly},
    {"SpotConnectionClosed", [](World& w) { w.site.CloseWithoutResponse(w.FaultedSpotPath()); },
     JobOutcome::RowsWritten, Rows::FaultedSpotEmpty, exit_status::kRowsWithFailures,
     Rows::FaultedSpotEmpty},
    {"SpotBodyCut", CutSpotBody, JobOutcome::RowsWritten, Rows::FaultedSpotUpToAddress,
     exit_status::kRowsWithFailures, Rows::FaultedSpotUpToAddress},
    {"SpotNotFound",
     [](World& w) { w.site.ServeBody(w.FaultedSpotPath(), testsite::RenderNotFoundPage(), 404); },
     JobOutcome::RowsWritten, Rows::FaultedSpotNotFound, exit_status::kRowsWritten,
     Rows::FaultedSpotNotFound},
    {"SearchServerError",
     [](World& w) { w.site.ServeBody("/search/spots", "<h1>Internal Server Error</h1>\n", 500); },
     JobOutcome::NothingFound, Rows::HeaderOnly, exit_status::kNothingFound, Rows::HeaderOnly},
    // The command's stall timeout is far longer than the stall: its row is whole.
    {"SpotBodyStalls", StallSpotBody, JobOutcome::RowsWritten, Rows::FaultedSpotUpToAddress,
     exit_status::kRowsWritten, Rows::All},
    {"SpotBodyTooLarge",
     [](World& w) {
         w.site.ServeLargeBody(w.FaultedSpotPath(), std::size_t{65} << 20,
                               testsite::BodyLength::Announced);
     },
     JobOutcome::RowsWritten, Rows::FaultedSpotEmpty, exit_status::kRowsWithFailures,
     Rows::FaultedSpotEmpty},
    {"SpotRedirectLoop", [](World& w) { w.site.RedirectLoop(w.FaultedSpotPath()); },
     JobOutcome::RowsWritten, Rows::FaultedSpotEmpty, exit_status::kRowsWithFailures,
     Rows::FaultedSpotEmpty},
    {"ClosedPort",
     [](World& w) {
         static const testsite::ClosedPort closed;  // outlives every run that uses it
         w.host = closed.Host();
     },
     JobOutcome::SiteUnreachable, Rows::HeaderOnly, exit_status::kSiteUnreachable,
     Rows::HeaderOnly},
    {"HostNameNotFound", [](World& w) { w.host = "nonexistent.invalid"; },
     JobOutcome::SiteUnreachable, Rows::HeaderOnly, exit_status::kSiteUnreachable,
     Rows::HeaderOnly},
    {"OutputFolderIsAFile", [](World& w) { w.output = UnderRegularFile(w, "out.csv"); },
     JobOutcome::OutputNotWritable, Rows::NoFile, exit_status::kOutputNotWritable, Rows::NoFile},
    {"OutputIsAFolder", [](World& w) { std::filesystem::create_directory(w.output); },
     JobOutcome::OutputNotWritable, Rows::NoFile, exit_status::kOutputNotWritable, Rows::NoFile},
    // The job's tmp.dat cannot be made: every download fails. The command makes a private
    // temp folder first and stops before the run when it cannot.
    {"TempFileNotCreatable",
     [](World& w) {
         w.tempFile = UnderRegularFile(w, "tmp.dat");
         w.commandTempDir = w.tempFile.parent_path();
     },
     JobOutcome::SiteUnreachable, Rows::HeaderOnly, exit_status::kRunError, Rows::NoFile},
};

std::string ExpectedCsv(const World& world, Rows rows) {
    if (rows == Rows::HeaderOnly)
        return CsvWith({});
    std::vector<testsite::CsvFields> expected = world.CleanRows();
    testsite::CsvFields& faulted = expected.at(1);
    const testsite::CsvFields clean = faulted;
    switch (rows) {
        case Rows::FaultedSpotEmpty:
            faulted = {};
            break;
        case Rows::FaultedSpotNotFound:
            faulted = {};
            faulted[1] = Utf8ToCp932("ページが見つかりません");
            break;
        case Rows::FaultedSpotUpToAddress:
            faulted = {};
            for (std::size_t column = 1; column <= 5; ++column)
                faulted[column] = clean[column];
            break;
        default:
            break;
    }
    faulted[0] = clean[0];
    faulted[16] = clean[16];
    return CsvWith(expected);
}

void ExpectCsv(const World& world, Rows rows) {
    if (rows == Rows::NoFile) {
        EXPECT_FALSE(std::filesystem::is_regular_file(world.output));
        EXPECT_TRUE(world.site.Requests().empty()) << "a run that could not start fetched pages";
        return;
    }
    EXPECT_EQ(ReadFileBytes(world.output), ExpectedCsv(world, rows));
}

// Names the case in the test's output instead of dumping its bytes.
void PrintTo(const FaultCase& fault, std::ostream* out) {
    *out << fault.name;
}

class FaultMatrix : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultMatrix, JobEndsWithItsRowsKept) {
    World world;
    GetParam().arrange(world);
    CountingObserver observer;
    const JobResult result = RunJob(world.JobSettings(), world.JobSelection(), observer);

    EXPECT_EQ(result.outcome, GetParam().jobOutcome) << result.error;
    EXPECT_TRUE(result.error.empty()) << result.error;
    EXPECT_EQ(result.rowsWritten, observer.rows);
    ExpectCsv(world, GetParam().jobRows);
    EXPECT_FALSE(std::filesystem::exists(world.tempFile)) << "the temp file was left behind";
}

TEST_P(FaultMatrix, CommandEndsWithItsRowsKept) {
    World world;
    GetParam().arrange(world);
    const std::filesystem::path log = world.dir / "command.log";
    const int status = RunFetchCommand(world.CommandArguments(), world.commandTempDir, log);

    EXPECT_EQ(status, GetParam().commandStatus) << ReadFileBytes(log);
    ExpectCsv(world, GetParam().commandRows);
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
