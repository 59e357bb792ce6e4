// The disk fills up in the middle of a run: a 64 KiB tmpfs holds the CSV file (and in one case
// the temp file too), and the run's rows need more. The run must end with an error, and the
// file must hold the header and whole rows only, each the row a clean run writes.

#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "cli/fetch_command.h"
#include "common/cp932.h"
#include "run/run.h"
#include "site/item_lists.h"
#include "tests/fault/fault_world.h"
#include "tests/fault/small_disk.h"
#include "testsite/site_model.h"

namespace kestrova::test {
namespace {

// 北海道, 青森県 and 岩手県 with every category: far more rows than 64 KiB hold.
constexpr std::int32_t kPrefectureCount = 3;

std::vector<testsite::CsvFields> CleanRunRows(const std::string& host) {
    std::vector<testsite::CsvFields> rows;
    for (std::int32_t prefecture = 0; prefecture < kPrefectureCount; ++prefecture) {
        for (int category = 0; category < static_cast<int>(kCategoryItems.size()); ++category) {
            const std::string query = "&pref_code=0" + std::to_string(prefecture + 1) +
                                      "&category_code=" + testsite::SiteCategoryCode(category);
            for (const std::string& id :
                 testsite::ExpectedSpotIds(testsite::DefaultSiteModel(), query))
                rows.push_back(*testsite::ExpectedFields(testsite::DefaultSiteModel(), id, host));
        }
    }
    return rows;
}

// The file holds the header and the first `rows` rows of a clean run, each whole, nothing more.
void ExpectWholeRows(const World& world, std::int32_t rows) {
    std::vector<testsite::CsvFields> expected = CleanRunRows(world.host);
    ASSERT_GT(expected.size(), static_cast<std::size_t>(rows)) << "the disk never filled up";
    expected.resize(static_cast<std::size_t>(rows));
    EXPECT_EQ(ReadFileBytes(world.output), CsvWith(expected));
}

// Whether the temp file shares the small disk with the CSV file: then either may fill it.
class DiskFull : public ::testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        disk_.emplace(world_.dir / "disk", "64k");
        if (!disk_->Error().empty())
            GTEST_SKIP() << "cannot mount a tmpfs here (" << disk_->Error() << ")";
        world_.output = world_.dir / "disk" / "out.csv";
        if (GetParam()) {
            world_.commandTempDir = world_.dir / "disk" / "tmp";
            std::filesystem::create_directory(world_.commandTempDir);
            world_.tempFile = world_.commandTempDir / "tmp.dat";
        }
    }

    World world_;
    std::optional<SmallDisk> disk_;
};

TEST_P(DiskFull, RunEndsOnTheErrorWithWholeRowsKept) {
    std::vector<std::int32_t> prefectures(static_cast<std::size_t>(kPrefectureCount));
    std::vector<std::int32_t> categories(kCategoryItems.size());
    std::iota(prefectures.begin(), prefectures.end(), 0);
    std::iota(categories.begin(), categories.end(), 0);
    const Selection selection = MakeSelection(categories, prefectures);
    CountingObserver observer;
    const RunResult result = CarryOutRun(world_.RunSettings(), selection, observer, NoStop());

    EXPECT_FALSE(result.problem.text.empty()) << "a write that failed went unreported";
    EXPECT_EQ(result.Outcome(), RunOutcome::Failed);
    // Either file may be the one that found the disk full when they share it.
    if (GetParam()) {
        EXPECT_TRUE(result.problem.kind == RunError::OutputNotWritten ||
                    result.problem.kind == RunError::PageNotStored)
            << result.problem.text;
    } else {
        EXPECT_EQ(result.problem.kind, RunError::OutputNotWritten) << result.problem.text;
    }
    EXPECT_GT(result.rowsWritten, 0);
    ExpectWholeRows(world_, result.rowsWritten);
    EXPECT_FALSE(std::filesystem::exists(world_.tempFile)) << "the temp file was left behind";
}

TEST_P(DiskFull, CommandEndsOnTheErrorWithWholeRowsKept) {
    std::vector<std::string> arguments = world_.CommandArguments();
    arguments.at(1) = "1,2,3";  // --area
    arguments.at(3) = "all";    // --category
    const std::filesystem::path log = world_.dir / "command.log";
    const int status = RunFetchCommand(arguments, world_.commandTempDir, log);

    EXPECT_EQ(status, exit_status::kRunError) << ReadFileBytes(log);
    const std::string csv = ReadFileBytes(world_.output);
    std::int32_t lines = 0;
    for (std::size_t at = csv.find("\r\n"); at != std::string::npos; at = csv.find("\r\n", at + 2))
        ++lines;
    ExpectWholeRows(world_, lines - 1);
    EXPECT_TRUE(std::filesystem::is_empty(world_.commandTempDir)) << "a temp file was left";
}

INSTANTIATE_TEST_SUITE_P(Files, DiskFull, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "CsvAndTempFile" : "CsvOnly");
                         });

}  // namespace
}  // namespace kestrova::test
