/*
 * Builds the Japanese messages shown when a run ends, from the counts in its RunResult and the
 * output path. The completion question is put together from optional parts, each added only when
 * its count or flag calls for it and each ending in a line break, so the next part can follow
 * directly. SavedLine words the saved file for both the completed and the interrupted run.
 */
#include "ui/completion_text.h"

#include <QDir>
#include <QFileInfo>

#include "output/output_format.h"
#include "ui/path_qstring.h"

namespace kestrova {

namespace {

// Returns the sentence without a final line break; callers add their own. A path of 60 characters
// stays inside the sentence, while one of 61 moves to a second line and leaves only the file name
// in the brackets.
QString SavedLine(std::int32_t rows, const QString& outputPath) {
    const QString fullPath = QDir::toNativeSeparators(outputPath);
    const QString saved = QString::fromUtf8("%1件の代理店情報を「%2」に保存しました。");
    if (fullPath.size() <= kLongPathCharacters) {
        // The path is filled in last, so a "%1" within a folder or file name is not taken for a
        // placeholder.
        return saved.arg(rows).arg(fullPath);
    }
    return saved.arg(rows).arg(QFileInfo(outputPath).fileName()) + QLatin1Char('\n') + fullPath;
}

// Results pages with fewer links than their count, and spot pages without entry data.
QString ShortPagesLines(const RunResult& result) {
    QString text;
    if (result.ShortSearches() > 0) {
        text += QString::fromUtf8(
                    "表示件数より掲載の少ない検索結果がありました（検索 %1件、"
                    "不足 %2件）。\n")
                    .arg(result.ShortSearches())
                    .arg(result.MissingSpots());
    }
    if (result.NotEntryPages() > 0) {
        text += QString::fromUtf8(
                    "代理店情報の形式でないページがありました（%1件）。\n"
                    "該当する行にはコードとURLのみが入っています。\n")
                    .arg(result.NotEntryPages());
    }
    return text;
}

}  // namespace

QString UnreachableMessage(const RunResult& result, const QString& outputPath) {
    const QString later = QString::fromUtf8("しばらく時間を置いてから再度実行してください。");
    // With no rows written there is no saved file to name, so only the access failure and the
    // advice to retry are shown.
    if (result.rowsWritten == 0) {
        return QString::fromUtf8("サイトへのアクセスができませんでした。\r\n") + later;
    }
    return QString::fromUtf8("サイトに接続できない状態が続いたため、取得を中断しました。\n") +
           SavedLine(result.rowsWritten, outputPath) + QLatin1Char('\n') + later;
}

// A run without failures, short pages, cut texts or list changes gives three lines when the path
// is short: completion, saved file and question.
QString CompletionQuestion(const RunResult& result, const QString& outputPath) {
    QString text = QString::fromUtf8("代理店情報の取得が完了しました。\n");
    text += SavedLine(result.rowsWritten, outputPath) + QLatin1Char('\n');
    if (!result.failures.empty()) {
        text += QString::fromUtf8(
                    "取得できなかったページがあります（代理店のページ %1件、検索 %2件）。\n"
                    "該当する代理店の行にはコードとURLのみが入っています。\n")
                    .arg(result.FailedSpots())
                    .arg(result.FailedSearches());
    }
    text += ShortPagesLines(result);
    if (result.textsCut > 0) {
        text += QString::fromUtf8(
                    "Excelのセルに入りきらない長さの項目がありました（%1件）。\n"
                    "32,767文字までを保存しています。\n")
                    .arg(result.textsCut);
    }
    if (result.listChanges.Any()) {
        text += QString::fromUtf8(
                    "前回の取得の後にサイトの掲載が変わっていました（新しい掲載 %1件、"
                    "なくなった掲載 %2件）。\n")
                    .arg(result.listChanges.added)
                    .arg(result.listChanges.gone);
    }
    return text + QString::fromUtf8("保存したファイルを開きますか？");
}

// Needs at least one entry in result.failures, because the reason shown is that of the first one.
QString SpotsFailedMessage(const RunResult& result, const QString& outputPath) {
    return QString::fromUtf8(
               "代理店のページを1件も取得できませんでした（%1件、%2）。\n"
               "「%3」は変更していません。\n"
               "しばらく時間を置いてから同じ条件で実行すると、続きから取得できます。")
        .arg(result.FailedSpots())
        .arg(QString::fromStdString(result.failures.front().reason))
        .arg(QDir::toNativeSeparators(outputPath));
}

QString OpenFailedMessage(const QString& outputPath) {
    const bool workbook = FormatOfPath(PathFromQString(outputPath)) == OutputFormat::Workbook;
    // Both values go into one arg call, which replaces them in a single pass, so percent signs in
    // the path stay as they are.
    return QString::fromUtf8(
               "ファイルを開くことができませんでした。\n"
               "%1を開くアプリケーションが見つかりません。\n%2")
        .arg(QString::fromUtf8(workbook ? "Excelブック" : "CSVファイル"),
             QDir::toNativeSeparators(outputPath));
}

}  // namespace kestrova
