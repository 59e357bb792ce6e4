// The workbook as a file: locked for its run, assembled beside the target and put in place only
// when the run keeps it, and what killed runs left beside it cleared away. Its cells are checked
// by independent readers in tests/xlsx.
#include "output/workbook_file.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/process_state.h"
#include "output/staged_file.h"
#include "output/workbook_sheet.h"
#include "tests/support/temp_folder.h"

namespace kestrova::test {
namespace {

constexpr std::uint32_t kEndedProcess = 99999999;  // above every system's process ids

bool IsWorkbook(const std::filesystem::path& path) {
    return ReadFileBytes(path).starts_with("PK\x03\x04");
}

std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

SpotRecord Row(const std::string& code) {
    SpotRecord record;
    record.SetCp932(spot_column::kCode, code);
    record.SetCp932(spot_column::kPageUrl, "http://site/spot/" + code);
    return record;
}

class WorkbookFileTest : public ::testing::Test {
  protected:
    std::unique_ptr<WorkbookFile> Open(const std::filesystem::path& path) {
        auto workbook = WorkbookFile::Open(path);
        EXPECT_TRUE(workbook) << workbook.Error().text;
        return workbook ? std::move(workbook).Value() : nullptr;
    }

    TempFolder dir_;
};

// The old file keeps its bytes until the run keeps its workbook, and keeps them for good when
// the run discards it; a file the run made goes again unless it becomes a workbook.
TEST_F(WorkbookFileTest, TheTargetChangesOnlyWhenTheRunKeepsItsWorkbook) {
    const struct {
        bool existed;
        OutputEnd end;
        bool rows;
    } cases[] = {
        {true, OutputEnd::Keep, true},    {true, OutputEnd::Keep, false},
        {true, OutputEnd::Discard, true}, {false, OutputEnd::Keep, true},
        {false, OutputEnd::Keep, false},  {false, OutputEnd::Discard, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "existed " << c.existed << ", keep "
                                          << (c.end == OutputEnd::Keep) << ", rows " << c.rows);
        const auto path = dir_ / "list.xlsx";
        std::filesystem::remove(path);
        if (c.existed)
            WriteFileBytes(path, "old workbook");
        auto workbook = Open(path);
        ASSERT_TRUE(workbook);
        if (c.rows)
            workbook->WriteRow(Row("0012"));
        EXPECT_EQ(workbook->HeaderWritten(), c.rows);
        EXPECT_EQ(ReadFileBytes(path), c.existed ? "old workbook" : "");
        workbook->Finish(c.end);
        if (c.end == OutputEnd::Keep)
            EXPECT_TRUE(IsWorkbook(path));
        else if (c.existed)
            EXPECT_EQ(ReadFileBytes(path), "old workbook");
        else
            EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_TRUE(FolderNames(dir_.Path()).size() <= 1u) << "a staged file was left";
    }
}

// A workbook destroyed unfinished (an error on the way out), or one that cannot be written at the
// end (here a folder took its staged file's name), leaves the old file as it was and nothing
// beside it.
TEST_F(WorkbookFileTest, AWorkbookNotFinishedWholeLeavesTheOldFile) {
    const auto path = dir_ / "list.xlsx";
    const auto staged = StagedPathFor(path, CurrentProcessId());
    const struct {
        const char* name;
        std::function<void(std::unique_ptr<WorkbookFile>&)> end;
    } cases[] = {
        {"destroyed unfinished", [](auto& workbook) { workbook.reset(); }},
        {"not writable at the end",
         [&](auto& workbook) {
             std::filesystem::remove(staged);
             std::filesystem::create_directory(staged);
             try {
                 workbook->Finish(OutputEnd::Keep);
                 ADD_FAILURE() << "kept";
             } catch (const RunFailure& failure) {
                 EXPECT_EQ(failure.Kind(), RunError::OutputNotKept);
             }
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(path, "old workbook");
        auto workbook = Open(path);
        ASSERT_TRUE(workbook);
        workbook->WriteRow(Row("1"));
        EXPECT_EQ(FolderNames(dir_.Path()),
                  (std::vector<std::string>{staged.filename().string(), "list.xlsx"}));
        c.end(workbook);
        EXPECT_EQ(ReadFileBytes(path), "old workbook");
        EXPECT_EQ(FolderNames(dir_.Path()), std::vector<std::string>{"list.xlsx"});
    }
}

// One writer per file, with the CSV file's words, also through another name for the same file.
TEST_F(WorkbookFileTest, ASecondRunOnTheSameWorkbookIsRefused) {
    const auto path = dir_ / "list.xlsx";
    std::vector<std::filesystem::path> names{path};
#ifndef _WIN32  // links need a privilege on Windows
    names.push_back(dir_ / "link.xlsx");
#endif
    auto first = Open(path);
    ASSERT_TRUE(first);
#ifndef _WIN32
    std::filesystem::create_symlink(path, names.back());
#endif
    for (const auto& other : names) {
        const auto second = WorkbookFile::Open(other);
        ASSERT_FALSE(second) << other;
        EXPECT_EQ(second.Error().text, kOutputBusyError);
        EXPECT_EQ(second.Error().kind, RunError::OutputBusy);
    }
    first->WriteRow(Row("1"));
    first->Finish(OutputEnd::Keep);
    EXPECT_TRUE(Open(path)) << "the lock outlived its run";
}

TEST_F(WorkbookFileTest, AFolderThatCannotHoldTheWorkbookIsToldAtOnce) {
    const auto workbook = WorkbookFile::Open(dir_ / "missing" / "list.xlsx");
    ASSERT_FALSE(workbook);
    EXPECT_EQ(workbook.Error().text, "No such file or directory");
    EXPECT_EQ(workbook.Error().kind, RunError::OutputFolderMissing);
}

#ifndef _WIN32
// Written through a link, the workbook replaces the file the link leads to, whose permissions
// it keeps; the link stays a link.
TEST_F(WorkbookFileTest, ThroughALinkTheFileBehindItIsReplacedWithItsPermissions) {
    std::filesystem::create_directory(dir_ / "real");
    const auto real = dir_ / "real" / "list.xlsx";
    WriteFileBytes(real, "old workbook");
    std::filesystem::permissions(
        real, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::filesystem::create_symlink(real, dir_ / "link.xlsx");

    auto workbook = Open(dir_ / "link.xlsx");
    ASSERT_TRUE(workbook);
    workbook->WriteRow(Row("1"));
    workbook->Finish(OutputEnd::Keep);

    EXPECT_TRUE(std::filesystem::is_symlink(dir_ / "link.xlsx"));
    EXPECT_TRUE(IsWorkbook(real));
    EXPECT_EQ(std::filesystem::status(real).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(FolderNames(dir_ / "real"), std::vector<std::string>{"list.xlsx"});
}
#endif

// What killed runs left beside a workbook goes with the next run on it; nothing else does.
TEST_F(WorkbookFileTest, StagedFilesOfEndedRunsAreClearedAwayByTheNextRun) {
    const auto path = dir_ / "list.xlsx";
    const auto ended = StagedPathFor(path, kEndedProcess);
    // Short whatever the target's name: a few characters, the process and a hash of the name.
    EXPECT_TRUE(ended.filename().string().starts_with(".~kv99999999-")) << ended;
    EXPECT_EQ(ended.filename().string().size(), std::string(".~kv99999999-12345678.tmp").size());
    EXPECT_EQ(StagedPathFor(dir_ / std::string(239, 'a'), 1).filename().string().size(),
              std::string(".~kv1-12345678.tmp").size());
    const auto ownOld = StagedPathFor(path, CurrentProcessId());
    const auto otherTarget = StagedPathFor(dir_ / "other.xlsx", kEndedProcess);
    std::string notOurs = ended.filename().string();
    notOurs.replace(4, 8, "x");
    for (const auto& leftover : {ended, ownOld, otherTarget, dir_ / notOurs})
        WriteFileBytes(leftover, "half a workbook");
    std::filesystem::create_directory(StagedPathFor(path, kEndedProcess - 1));
    std::vector<std::string> kept = {StagedPathFor(path, kEndedProcess - 1).filename().string(),
                                     notOurs, otherTarget.filename().string()};
#ifndef _WIN32
    // A link is never followed: the file it leads to stays too.
    WriteFileBytes(dir_ / "precious", "keep me");
    std::filesystem::create_symlink(dir_ / "precious", StagedPathFor(path, kEndedProcess - 2));
    kept.push_back(StagedPathFor(path, kEndedProcess - 2).filename().string());
    kept.push_back("precious");
    // A live process's staged file stays: its run is still putting it in place.
    WriteFileBytes(StagedPathFor(path, 1), "a live run's workbook");
    kept.push_back(StagedPathFor(path, 1).filename().string());
#endif
    std::sort(kept.begin(), kept.end());

    auto workbook = Open(path);
    ASSERT_TRUE(workbook);
    workbook->Finish(OutputEnd::Discard);

    EXPECT_EQ(FolderNames(dir_.Path()), kept);
#ifndef _WIN32
    EXPECT_EQ(ReadFileBytes(dir_ / "precious"), "keep me");
#endif
}

TEST(CellTextTest, KeepsTheTextUpToACellsLimitAndMarksLiteralEscapes) {
    const std::string longText(40000, 'a');
    const struct {
        std::string text;
        std::string cell;
    } cases[] = {
        {"0012", "0012"},
        {"=1+2", "=1+2"},
        {"_x0041_ is not A", "_x005F_x0041_ is not A"},
        {"_x004_ _xABCG_ x0041_", "_x004_ _xABCG_ x0041_"},
        {longText, longText.substr(0, 32767)},
        {std::string(32766, 'a') + "_x0041_", std::string(32766, 'a')},
        {"\xE3\x81\x82" + std::string(32767, 'a'), "\xE3\x81\x82" + std::string(32766, 'a')},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CellText(c.text), c.cell) << c.text.substr(0, 40);
}

TEST(CellTextTest, WideCharactersCountTwiceInAColumnsWidth) {
    EXPECT_EQ(DisplayWidth("0312345678"), 10);
    EXPECT_EQ(DisplayWidth("代理店"), 6);
    EXPECT_EQ(DisplayWidth("ｱｲｳ"), 3);  // half-width kana
    EXPECT_EQ(DisplayWidth("〒060-0001 北海道"), 17);
}

}  // namespace
}  // namespace kestrova::test
