// The window's words for a run an error ended: one Japanese sentence per kind, naming the file
// concerned; the engine's English reason only where no sentence can say more.
#include <gtest/gtest.h>

#include <QDir>
#include <QString>

#include "ui/window_text.h"

namespace kestrova::test {
namespace {

QString Utf8(const char* text) {
    return QString::fromUtf8(text);
}

TEST(RunErrorTextTest, EachKindHasItsOwnSentence) {
    const QString output = QStringLiteral("/home/user/list.csv");
    const QString pageFile = QStringLiteral("/opt/kestrova/tmp.dat");
    const QString failed = Utf8("取得処理中にエラーが発生しました。\n");
    // Named as the platform writes paths (backslashes on Windows).
    const QString shownOutput = QDir::toNativeSeparators(output);
    const QString shownPageFile = QDir::toNativeSeparators(pageFile);
    const struct {
        RunError kind;
        QString message;
    } cases[] = {
        {RunError::PageNotStored,
         failed +
             Utf8("作業ファイルに書き込めませんでした。ディスクの空き容量を確かめてください。\n") +
             shownPageFile},
        {RunError::PageNotRead,
         failed + Utf8("作業ファイルを読み込めませんでした。\n") + shownPageFile},
        {RunError::OutputNotWritten,
         failed + Utf8("ファイルに書き込めませんでした。ディスクの空き容量を確かめてください。\n") +
             shownOutput + Utf8("\n書き込みが済んだ行はファイルに残っています。")},
        {RunError::OutputNotKept,
         failed +
             Utf8("ファイルを保存できませんでした。"
                  "ディスクの空き容量と保存先のフォルダーを確かめてください。\n") +
             shownOutput +
             Utf8("\n元のファイルはそのままです。取得した行は記録に残っているので、"
                  "同じ条件でもう一度実行すると続きから保存できます。")},
        {RunError::Unexpected, failed + Utf8("予期しないエラーです。\n詳細: the reason")},
    };
    for (const auto& c : cases) {
        RunResult result;
        result.end = RunEnd::Failed;
        result.problem = {c.kind, "the reason"};
        EXPECT_EQ(words::RunErrorMessage(result, output, pageFile), c.message);
    }
}

// A resumed run whose results pages list other entries than the journal's run saw.
TEST(RunErrorTextTest, TheCompletionTellsListsTheSiteChanged) {
    RunResult result;
    result.rowsWritten = 5;
    result.listChanges = {1, 2};
    const QString question =
        words::CompletionQuestion(result, QStringLiteral("/home/user/list.csv"));
    EXPECT_TRUE(question.contains(Utf8(
        "前回の取得の後にサイトの掲載が変わっていました（新しい掲載 1件、なくなった掲載 2件）。"
        "\n保存したファイルを開きますか？")))
        << question.toStdString();
    result.listChanges = {};
    EXPECT_FALSE(
        words::CompletionQuestion(result, QStringLiteral("/l.csv")).contains(Utf8("掲載が変わ")));
}

}  // namespace
}  // namespace kestrova::test
