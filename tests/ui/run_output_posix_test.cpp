// Outputs the system refuses, as Linux refuses them: a folder in the way, a file another run has
// locked, a folder or file without write permission, a full disk. Windows' side of the locked
// file is in run_test.cpp; Wine lets every write through whatever a file's permissions say.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/run_error.h"
#include "output/locked_file.h"
#include "run_fixture.h"
#include "tests/support/file_rights.h"

namespace kestrova::test {
namespace {

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

// An output that cannot be opened says why: its own message for a folder or file the user may
// not write, and for anything else (a file another run holds is refused before the run starts,
// run_test.cpp). The run fetches nothing and the file keeps its content.
TEST_F(WindowRunTest, AnOutputThatCannotBeOpenedSaysWhyAndIsLeftUntouched) {
    ShownWindow();
    Tick({PairWithHits(1)});
    const std::filesystem::path folderInTheWay = OutputFile("busy.csv");
    std::filesystem::create_directories(folderInTheWay / "inside");
    const std::filesystem::path readOnly = Folder() / "read-only";
    std::filesystem::create_directory(readOnly);
    WriteFileBytes(readOnly / "old.csv", "old rows\r\n");
    std::filesystem::permissions(readOnly / "old.csv", std::filesystem::perms::owner_read);
    std::filesystem::permissions(
        readOnly, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const std::filesystem::path fifo = OutputFile("pipe.csv");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto path = [](const std::filesystem::path& file) { return QStringFromPath(file); };
    const struct {
        std::filesystem::path file;
        QString message;
        const char* error;
    } cases[] = {
        {folderInTheWay,
         Utf8("選択されたファイルを開くことができませんでした。\n%1\n"
              "別の名前か別のフォルダーを選んでください。")
             .arg(path(folderInTheWay)),
         "Is a directory"},
        {fifo,
         Utf8("選択されたファイルは通常のファイルではありません（名前付きパイプなど）。\n%1\n"
              "別の名前か別のフォルダーを選んでください。")
             .arg(path(fifo)),
         "it is a named pipe or a socket, not a regular file"},
        {readOnly / "new.csv",
         Utf8("保存先のフォルダーにファイルを作成できません（書き込みの権限がないか、読み取り専用で"
              "す）。\n%1\n別のフォルダーを選んでください。")
             .arg(path(readOnly)),
         "Permission denied"},
        {readOnly / "old.csv",
         Utf8("選択されたファイルに書き込めません（書き込みの権限がないか、読み取り専用です）。\n%"
              "1\n"
              "別のファイルを選んでください。")
             .arg(path(readOnly / "old.csv")),
         "Permission denied"},
    };
    {
        const WithoutFileOverride asAnOrdinaryUser;
        for (const auto& c : cases) {
            dialogs_.messages.clear();
            if (std::filesystem::is_regular_file(c.file)) {
                dialogs_.replaceAnswers = {MessageAnswer::Yes};
            }
            Start(c.file);
            ASSERT_TRUE(WaitForEnd());
            EXPECT_EQ(LastResult().Outcome(), RunOutcome::OutputNotWritable) << c.file;
            EXPECT_EQ(LastResult().problem.text, c.error) << c.file;
            ASSERT_EQ(dialogs_.messages.size(), 1u);
            EXPECT_EQ(dialogs_.messages[0].text, c.message);
            EXPECT_EQ(dialogs_.messages[0].caption, Utf8("Error"));
            EXPECT_EQ(dialogs_.messages[0].style, MessageStyle::Error);
            ExpectIdle();
            EXPECT_EQ(dialogs_.unexpected, 0);
        }
    }
    std::filesystem::permissions(readOnly, std::filesystem::perms::owner_all);
    EXPECT_TRUE(server_.Requests().empty());
    EXPECT_EQ(ReadFile(readOnly / "old.csv"), "old rows\r\n");
    EXPECT_FALSE(std::filesystem::exists(readOnly / "new.csv"));
}

// A run that cannot write its rows (the disk is full) ends on an error told in Japanese; the
// engine's English reason is not shown.
TEST_F(WindowRunTest, AnOutputThatFillsUpEndsTheRunWithItsOwnMessage) {
    ShownWindow();
    Tick({PairWithHits(1)});
    const std::filesystem::path full = OutputFile("full.csv");
    std::filesystem::create_symlink("/dev/full", full);
    Start(full);
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(LastResult().Outcome(), RunOutcome::Failed);
    EXPECT_EQ(LastResult().problem.kind, RunError::OutputNotWritten);
    ASSERT_EQ(dialogs_.messages.size(), 1u);
    EXPECT_EQ(dialogs_.messages[0].text,
              Utf8("取得処理中にエラーが発生しました。\n"
                   "ファイルに書き込めませんでした。ディスクの空き容量を確かめてください。\n%1\n"
                   "書き込みが済んだ行はファイルに残っています。")
                  .arg(QStringFromPath(full)));
    EXPECT_EQ(dialogs_.messages[0].style, MessageStyle::Error);
    EXPECT_FALSE(TempFileLeft());
    ExpectIdle();
}

}  // namespace
}  // namespace kestrova::test
