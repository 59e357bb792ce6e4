#include "ui/window_text.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <chrono>

#include "output/output_format.h"
#include "ui/path_qstring.h"

namespace kestrova::words {

using namespace Qt::StringLiterals;

namespace {

QString Native(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString FolderOf(const QString& path) {
    return Native(QFileInfo(path).absolutePath());
}

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

const QString kTryLater = u"しばらく時間を置いてから再度実行してください。"_s;

// "14:05:30" in local time.
QString ClockTime(std::chrono::system_clock::time_point when) {
    const qint64 ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms).toString(u"HH:mm:ss"_s);
}

// "4分10秒", "1時間02分05秒", "40秒".
QString ElapsedText(std::chrono::milliseconds elapsed) {
    const qint64 seconds = std::max<qint64>(0, elapsed.count() / 1000);
    if (seconds >= 3600) {
        return u"%1時間%2分%3秒"_s.arg(seconds / 3600)
            .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    }
    if (seconds >= 60) {
        return u"%1分%2秒"_s.arg(seconds / 60).arg(seconds % 60);
    }
    return u"%1秒"_s.arg(seconds);
}

// "約12分", "約2時間05分", "約40秒".
QString LeftText(std::chrono::milliseconds left) {
    const qint64 seconds = ShownTimeLeft(left).count();
    if (seconds < 60) {
        return u"約%1秒"_s.arg(seconds);
    }
    const qint64 minutes = seconds / 60;
    if (minutes < 60) {
        return u"約%1分"_s.arg(minutes);
    }
    return u"約%1時間%2分"_s.arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString SavedLine(std::int32_t rows, const QString& outputPath) {
    const QString fullPath = Native(outputPath);
    const QString saved = u"%1件の代理店情報を「%2」に保存しました。"_s;
    if (fullPath.size() <= kLongPathCharacters) {
        return saved.arg(rows).arg(fullPath);
    }
    return saved.arg(rows).arg(QFileInfo(outputPath).fileName()) + QLatin1Char('\n') + fullPath;
}

// Results pages with fewer links than their count, and spot pages without entry data.
QString ShortPagesLines(const RunResult& result) {
    QString text;
    if (result.ShortSearches() > 0) {
        text += u"表示件数より掲載の少ない検索結果がありました（検索 %1件、不足 %2件）。\n"_s
                    .arg(result.ShortSearches())
                    .arg(result.MissingSpots());
    }
    if (result.NotEntryPages() > 0) {
        text +=
            u"代理店情報の形式でないページがありました（%1件）。\n"
            u"該当する行にはコードとURLのみが入っています。\n"_s.arg(result.NotEntryPages());
    }
    return text;
}

QString NotOwnText(NotOwn kind) {
    switch (kind) {
        case NotOwn::Link:
            return u"シンボリックリンク"_s;
        case NotOwn::Folder:
            return u"フォルダー"_s;
        case NotOwn::Pipe:
            return u"名前付きパイプ"_s;
        case NotOwn::Socket:
            return u"ソケット"_s;
        case NotOwn::Device:
            return u"デバイス"_s;
        case NotOwn::OtherUser:
            return u"別のユーザーのファイル"_s;
        case NotOwn::SecondName:
            return u"ハードリンクのあるファイル"_s;
        case NotOwn::None:
        case NotOwn::Unknown:
            break;
    }
    return u"通常のファイルでないもの"_s;
}

// A CSV run's fields that lost a character to CP932; a workbook would keep them.
QString Cp932LossLines(const RunResult& result, const QString& outputPath) {
    if (result.fieldsCp932Changed == 0 ||
        FormatOfPath(PathFromQString(outputPath)) == OutputFormat::Workbook) {
        return {};
    }
    return u"%1件の項目で Shift_JIS にない文字が「?」などになりました。\n"
           u"Excelブック（.xlsx）ならサイトの文字のまま残ります。\n"_s.arg(
               result.fieldsCp932Changed);
}

// What changed since the harvest the file held, and where the report is.
QString ChangesLines(const RunResult& result) {
    if (!result.changes)
        return {};
    const ChangeCounts& counts = *result.changes;
    QString text = u"前回の取得と比べて、新規 %1件・削除 %2件・変更 %3件（更新日のみ %4件）\n"_s
                       .arg(counts.added)
                       .arg(counts.gone)
                       .arg(counts.changed)
                       .arg(counts.onlyUpdated);
    if (FormatOfPath(result.changeReport) == OutputFormat::Workbook)
        return text + u"違いの一覧はシート「前回との違い」にあります。\n"_s;
    return text + u"違いの一覧は同じフォルダーの「%1」にあります。\n"_s.arg(
                      QStringFromPath(result.changeReport.filename()));
}

QString ProblemText(ProfileProblem problem) {
    switch (problem) {
        case ProfileProblem::CannotRead:
            return u"ファイルを開けません"_s;
        case ProfileProblem::ZeroByte:
            return u"NUL 文字が含まれています"_s;
        case ProfileProblem::BadUtf16:
            return u"UTF-16 の文字が壊れています"_s;
        case ProfileProblem::None:
            break;
    }
    return {};
}

}  // namespace

QString StartButton() {
    return u"取得開始 (&R)"_s;
}

QString CancelButton() {
    return u"キャンセル (&C)"_s;
}

QString SelectAllCategories() {
    return u" 分類選択 : "_s;
}

QString SelectAllPrefectures() {
    return u" 都道府県選択 :"_s;
}

QString IdleStatus() {
    return u"\u3000\u3000"_s;
}

QString SaveDialogTitle() {
    return u"取得情報の保存先を指定してください"_s;
}

QStringList SaveDialogFilters() {
    return {u"CSVファイル (*.csv)"_s, u"Excelブック (*.xlsx)"_s};
}

QString ProposedFileStem() {
    return u"保険代理店一覧"_s;
}

QString SiteLine(const std::string& host, const std::string& proxy) {
    QString target = u"取得先: %1"_s.arg(FromUtf8(host));
    if (!proxy.empty()) {
        target += u"（プロキシ %1 経由）"_s.arg(FromUtf8(proxy));
    }
    return target;
}

QString SiteTooltip(const std::string& host, const std::string& proxy,
                    const QString& settingsFile) {
    return SiteLine(host, proxy) +
           u"\n設定ファイル: %1\n変更: ウィンドウを右クリック →「取得先の設定」(Ctrl+,)"_s.arg(
               Native(settingsFile));
}

QString SiteSettingsAction() {
    return u"取得先の設定(&S)..."_s;
}

QString SiteDialogTitle() {
    return u"取得先の設定"_s;
}

QString NoSiteSetLines() {
    return u"取得先のサイトはまだ設定されていません。\n"
           u"「取得先の設定」で、取得するサイトのアドレスを入力してください\n"
           u"（ウィンドウを右クリック、または Ctrl+,）。"_s;
}

QString ExampleOfValue(const std::string& key) {
    return key == "Proxy" ? u"正しい書き方の例: Proxy=http://proxy.example.jp:8080"_s
                          : u"正しい書き方の例: Host=directory.example.jp"
                            u"（または Host=http://directory.example.jp/）"_s;
}

QString HostNotUsableMessage(const QString& typed) {
    return u"取得先のサイト「%1」は使えません。\n"_s.arg(typed) + ExampleOfValue("Host");
}

QString ProxyNotUsableMessage(const QString& typed) {
    return u"プロキシ「%1」は使えません。\n"_s.arg(typed) + ExampleOfValue("Proxy");
}

QString SiteNotSavedMessage(const QString& reason) {
    return u"取得先の設定を保存できませんでした。\n%1"_s.arg(reason);
}

QString OkButton() {
    return u"OK"_s;
}

QString YesButton() {
    return u"はい(&Y)"_s;
}

QString NoButton() {
    return u"いいえ(&N)"_s;
}

QString ErrorCaption() {
    return u"Error"_s;
}

QString ResumeCaption() {
    return u"再開確認"_s;
}

QString CancelCaption() {
    return u"中断確認"_s;
}

QString CloseCaption() {
    return u"終了確認"_s;
}

QString CompletionCaption() {
    return u"処理確認"_s;
}

QString SetAsideCaption() {
    return u"確認"_s;
}

QString NothingFoundCaption() {
    return u"検索終了"_s;
}

QString NoCategoryMessage() {
    return u"分類は1つ以上を選択してください。"_s;
}

QString NoPrefectureMessage() {
    return u"都道府県は1つ以上を選択してください。"_s;
}

QString PageFileMessage(const QString& programFolder, const QString& tempFolder) {
    return u"作業ファイル tmp.dat を作成できません。\n"
           u"プログラムのフォルダー: %1\n一時フォルダー: %2\n"
           u"どちらかのフォルダーに書き込めるようにしてから実行してください。"_s.arg(programFolder,
                                                                                     tempFolder);
}

QString ResumeQuestion(const ResumeCheck& check) {
    // Searches the run never read may list more spots: the count left is then a least, and the
    // searches are named so that "0件以上" never reads as "nothing left".
    const QString left =
        check.someSearchesUnread
            ? u"未取得 %1件以上（まだ読んでいない検索 %2件）"_s.arg(check.spotsLeft)
                  .arg(check.searchesUnread)
            : u"未取得または失敗 %1件"_s.arg(check.spotsLeft);
    // The rows kept are as old as the run that began the journal.
    const QString age =
        check.started
            ? u"取得済みの情報は %1 に始めた取得のものです。\n"_s.arg(
                  QDateTime::fromSecsSinceEpoch(std::chrono::duration_cast<std::chrono::seconds>(
                                                    check.started->time_since_epoch())
                                                    .count())
                      .toString(u"yyyy/MM/dd HH:mm"_s))
            : QString();
    return u"前回の取得は途中で終了しています（取得済み %1件、%2）。\n"
           u"%3続きから取得しますか？"_s.arg(check.spotsFetched)
               .arg(left)
               .arg(age);
}

QString ReplaceQuestion(const QString& fileName) {
    return u"%1 は既に存在します。\n置き換えますか?"_s.arg(fileName);
}

// What a stop leaves in a file that held a whole harvest before the run.
const QString kReplacedFileLines =
    u"中断すると、ファイルには今回取得した分だけが残ります（前回の内容は残りません）。\n"
    u"同じ条件でもう一度実行して「続きから」を選ぶと、残りを取得できます。"_s;

QString CancelQuestion(bool replacingWholeFile) {
    if (!replacingWholeFile) {
        return u"取得処理を中断します。\nよろしいですか？"_s;
    }
    return u"取得処理を中断します。\n"_s + kReplacedFileLines + u"\nよろしいですか？"_s;
}

QString CloseQuestion(bool replacingWholeFile) {
    const QString question = u"取得処理の実行中ですが終了しますか？"_s;
    return replacingWholeFile ? question + QLatin1Char('\n') + kReplacedFileLines : question;
}

QString StartStatus() {
    return u"ページ情報取得中です。しばらくお待ちください。"_s;
}

QString SearchStatus(const RunSnapshot& run) {
    const QString search = run.search.WholeSite() ? u"全都道府県 - 全分類"_s
                                                  : FromUtf8(run.search.prefectureName) + u" - "_s +
                                                        FromUtf8(run.search.categoryName);
    return search + u" 取得中 %1/%2件"_s.arg(run.spotsDone).arg(run.hits);
}

QString WaitStatus(const RunWait& wait) {
    return (wait.kind == RunWait::Kind::Outage ? u"サイトに接続できません。次の再試行 "_s
                                               : u"サイトが混雑しています。次の再試行 "_s) +
           ClockTime(wait.nextTry);
}

QString SilentStatus(std::chrono::system_clock::time_point since) {
    return u"サイトが応答しません（%1 から応答を待っています）"_s.arg(ClockTime(since));
}

QString WorkbookSavingStatus(bool stopRequested) {
    return stopRequested ? u"Excelブックを保存しています。保存が終わってから中断します。"_s
                         : u"Excelブックを保存しています。しばらくお待ちください。"_s;
}

QString TimeLeftText(const RunProgress& progress) {
    return u"取得済み %1件（判明分 %2件中）\n経過時間 %3\n残り時間 %4"_s.arg(progress.spotsDone)
        .arg(progress.spotsKnown)
        .arg(ElapsedText(progress.elapsed))
        .arg(progress.timeLeft ? LeftText(*progress.timeLeft) : u"計算中"_s);
}

QString CompletionQuestion(const RunResult& result, const QString& outputPath) {
    QString text = u"代理店情報の取得が完了しました。\n"_s;
    text += SavedLine(result.rowsWritten, outputPath) + QLatin1Char('\n');
    if (!result.failures.empty()) {
        text +=
            u"取得できなかったページがあります（代理店のページ %1件、検索 %2件）。\n"
            u"該当する代理店の行にはコードとURLのみが入っています。\n"_s.arg(result.FailedSpots())
                .arg(result.FailedSearches());
    }
    text += ShortPagesLines(result);
    text += Cp932LossLines(result, outputPath);
    if (result.textsCut > 0) {
        text +=
            u"Excelのセルに入りきらない長さの項目がありました（%1件）。\n"
            u"32,767文字までを保存しています。\n"_s.arg(result.textsCut);
    }
    if (result.listChanges.Any()) {
        text +=
            u"前回の取得の後にサイトの掲載が変わっていました（新しい掲載 %1件、"
            u"なくなった掲載 %2件）。\n"_s.arg(result.listChanges.added)
                .arg(result.listChanges.gone);
    }
    text += ChangesLines(result);
    return text + u"保存したファイルを開きますか？"_s;
}

QString FileMissingMessage() {
    return u"該当するファイルが見つかりませんでした。"_s;
}

QString NothingFoundMessage() {
    return u"該当する代理店情報は見つかりませんでした。"_s;
}

QString UnreachableMessage(const RunResult& result, const QString& outputPath) {
    if (result.rowsWritten == 0) {
        return u"サイトへのアクセスができませんでした。\r\n"_s + kTryLater;
    }
    return u"サイトに接続できない状態が続いたため、取得を中断しました。\n"_s +
           SavedLine(result.rowsWritten, outputPath) + QLatin1Char('\n') + kTryLater;
}

QString SearchesFailedMessage(const RunResult& result) {
    return u"サイトから検索結果を取得できませんでした（"_s +
           FromUtf8(result.FirstAnsweredFailure()->reason) + u"）。\r\n"_s + kTryLater;
}

QString SpotsFailedMessage(const RunResult& result, const QString& outputPath) {
    return u"代理店のページを1件も取得できませんでした（%1件、%2）。\n"
           u"「%3」は変更していません。\n"
           u"しばらく時間を置いてから同じ条件で実行すると、続きから取得できます。"_s
               .arg(result.FailedSpots())
               .arg(FromUtf8(result.failures.front().reason))
               .arg(Native(outputPath));
}

QString OpenFailedMessage(const QString& outputPath) {
    const bool workbook = FormatOfPath(PathFromQString(outputPath)) == OutputFormat::Workbook;
    return u"ファイルを開くことができませんでした。\n"
           u"%1を開くアプリケーションが見つかりません。\n%2"_s.arg(
               workbook ? u"Excelブック"_s : u"CSVファイル"_s, Native(outputPath));
}

QString OutputErrorMessage(RunError kind, const QString& outputPath) {
    switch (kind) {
        case RunError::OutputBusy:
            // Only for a file another run or program really holds.
            return u"選択されたファイルが他のアプリケーションで使用中の為\n"
                   u"開くことができませんでした。"_s;
        case RunError::OutputFolderMissing:
            return u"保存先のフォルダーが見つかりません。\n%1\n"
                   u"フォルダーを確かめてから、もう一度実行してください。"_s.arg(
                       FolderOf(outputPath));
        case RunError::OutputFolderDenied:
            return u"保存先のフォルダーにファイルを作成できません"
                   u"（書き込みの権限がないか、読み取り専用です）。\n%1\n"
                   u"別のフォルダーを選んでください。"_s.arg(FolderOf(outputPath));
        case RunError::OutputFileDenied:
            return u"選択されたファイルに書き込めません"
                   u"（書き込みの権限がないか、読み取り専用です）。\n%1\n"
                   u"別のファイルを選んでください。"_s.arg(Native(outputPath));
        case RunError::OutputNotAFile:
            return u"選択されたファイルは通常のファイルではありません（名前付きパイプなど）。\n"
                   u"%1\n別の名前か別のフォルダーを選んでください。"_s.arg(Native(outputPath));
        case RunError::ResumeMismatch:  // the journal changed after the question: as any other
        default:
            return u"選択されたファイルを開くことができませんでした。\n%1\n"
                   u"別の名前か別のフォルダーを選んでください。"_s.arg(Native(outputPath));
    }
}

QString JournalErrorMessage(RunError kind, const QString& stateFolder) {
    QString problem;
    switch (kind) {
        case RunError::JournalFolderMissing:
            problem = u"フォルダーを作成できません（同じ名前のファイルがあります）"_s;
            break;
        case RunError::JournalFolderDenied:
            problem = u"書き込みの権限がないか、読み取り専用です"_s;
            break;
        default:
            problem = u"記録ファイルを作成できません"_s;
            break;
    }
    return u"取得の記録を保存するフォルダーを使えません（%1）。\n%2\n"
           u"このフォルダーを確かめてから、もう一度実行してください。"_s.arg(problem,
                                                                             Native(stateFolder));
}

QString JournalSetAsideMessage(const JournalSetAside& aside) {
    return u"取得の記録ファイルの場所に%1がありました。\n%2\n"
           u"これは開かずに次の名前に移し、新しく記録を始めました。\n%3"_s.arg(
               NotOwnText(aside.kind), Native(QStringFromPath(aside.journal)),
               Native(QStringFromPath(aside.movedTo)));
}

QString RunErrorMessage(const RunResult& result, const QString& outputPath,
                        const QString& pageFile) {
    const QString text = u"取得処理中にエラーが発生しました。\n"_s;
    switch (result.problem.kind) {
        case RunError::PageNotStored:
            return text +
                   u"作業ファイルに書き込めませんでした。"
                   u"ディスクの空き容量を確かめてください。\n%1"_s.arg(Native(pageFile));
        case RunError::PageNotRead:
            return text + u"作業ファイルを読み込めませんでした。\n%1"_s.arg(Native(pageFile));
        case RunError::OutputNotKept:
            return text +
                   u"ファイルを保存できませんでした。"
                   u"ディスクの空き容量と保存先のフォルダーを確かめてください。\n%1\n"
                   u"元のファイルはそのままです。取得した行は記録に残っているので、"
                   u"同じ条件でもう一度実行すると続きから保存できます。"_s.arg(Native(outputPath));
        case RunError::OutputNotWritten:
            return text +
                   u"ファイルに書き込めませんでした。"
                   u"ディスクの空き容量を確かめてください。\n%1\n"
                   u"書き込みが済んだ行はファイルに残っています。"_s.arg(Native(outputPath));
        default:
            // Nothing the user can mend: the engine's words help whoever looks into it.
            return text + u"予期しないエラーです。\n詳細: %1"_s.arg(FromUtf8(result.problem.text));
    }
}

std::vector<QString> SettingsMessages(const ResolvedSettings& settings) {
    std::vector<QString> messages;
    if (settings.fileRead && settings.fileProblem != ProfileProblem::None) {
        messages.push_back(
            u"設定ファイルを読み取れません（%1）。\n%2\n"
            u"既定の設定で起動します。このファイルは書き換えずに残すため、"
            u"選択内容は保存されません。"_s.arg(ProblemText(settings.fileProblem),
                                                Native(QStringFromPath(*settings.fileRead))));
    }
    for (const InvalidSetting& invalid : settings.site.invalid) {
        messages.push_back(
            u"tvr.ini の %1 の値「%2」は正しくありません。\n%3\n既定の設定を使用します。"_s.arg(
                FromUtf8(invalid.key), FromUtf8(invalid.value), ExampleOfValue(invalid.key)));
    }
    for (const MisplacedSetting& misplaced : settings.site.misplaced) {
        messages.push_back(
            u"tvr.ini の「%1」の行は [Config] の外にあるため使用されません。\n"
            u"[Config] の行の下に移してください。"_s.arg(FromUtf8(misplaced.line)));
    }
    return messages;
}

QString SettingsNotSavedMessage(const QString& reason) {
    return u"設定を保存できませんでした。\n%1"_s.arg(reason);
}

QString GuideMissingMessage(const QString& guidePath) {
    return u"利用ガイドが見つかりません。\n%1\n"
           u"Kestrova をインストールし直してください（ガイドはプログラムと同じフォルダーの "
           u"doc フォルダーにあります）。"_s.arg(Native(guidePath));
}

QString GuideNotOpenedMessage(const QString& guidePath) {
    return u"利用ガイドを開くことができませんでした。\n"
           u"HTMLファイルを開くアプリケーション（ブラウザー）が見つかりません。\n%1"_s.arg(
               Native(guidePath));
}

}  // namespace kestrova::words
