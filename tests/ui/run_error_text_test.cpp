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
             shownOutput + Utf8("\n元のファイルはそのままです。")},
        {RunError::Unexpected, failed + Utf8("予期しないエラーです。\n詳細: the reason")},
    };
    for (const auto& c : cases) {
        RunResult result;
        result.end = RunEnd::Failed;
        result.problem = {c.kind, "the reason"};
        EXPECT_EQ(words::RunErrorMessage(result, output, pageFile), c.message);
    }
}

}  // namespace
}  // namespace kestrova::test
