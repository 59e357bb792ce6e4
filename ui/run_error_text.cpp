#include "ui/run_error_text.h"

#include <QDir>
#include <QFileInfo>

#include "ui/path_qstring.h"

namespace kestrova {
namespace {

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Works on the path text, so the file need not exist: "/data/out/a.csv" gives "/data/out". A
// relative path is first resolved against the current directory.
QString FolderOf(const QString& path) {
    return QDir::toNativeSeparators(QFileInfo(path).absolutePath());
}

QString NotOwnText(NotOwn kind) {
    switch (kind) {
        case NotOwn::Link:
            return Text("シンボリックリンク");
        case NotOwn::Folder:
            return Text("フォルダー");
        case NotOwn::Pipe:
            return Text("名前付きパイプ");
        case NotOwn::Socket:
            return Text("ソケット");
        case NotOwn::Device:
            return Text("デバイス");
        case NotOwn::OtherUser:
            return Text("別のユーザーのファイル");
        case NotOwn::SecondName:
            return Text("ハードリンクのあるファイル");
        case NotOwn::None:
        case NotOwn::Unknown:
            break;
    }
    return Text("通常のファイルでないもの");
}

}  // namespace

QString JournalErrorMessage(RunError kind, const QString& stateFolder) {
    QString problem;
    switch (kind) {
        case RunError::JournalFolderMissing:
            problem = Text("フォルダーを作成できません（同じ名前のファイルがあります）");
            break;
        case RunError::JournalFolderDenied:
            problem = Text("書き込みの権限がないか、読み取り専用です");
            break;
        default:
            problem = Text("記録ファイルを作成できません");
            break;
    }
    return Text(
               "取得の記録を保存するフォルダーを使えません（%1）。\n%2\n"
               "このフォルダーを確かめてから、もう一度実行してください。")
        .arg(problem, QDir::toNativeSeparators(stateFolder));
}

QString JournalSetAsideMessage(const JournalSetAside& aside) {
    return Text(
               "取得の記録ファイルの場所に%1がありました。\n%2\n"
               "これは開かずに次の名前に移し、新しく記録を始めました。\n%3")
        .arg(NotOwnText(aside.kind), QDir::toNativeSeparators(QStringFromPath(aside.journal)),
             QDir::toNativeSeparators(QStringFromPath(aside.movedTo)));
}

QString OutputErrorMessage(RunError kind, const QString& outputPath) {
    const QString file = QDir::toNativeSeparators(outputPath);
    switch (kind) {
        case RunError::OutputBusy:
            // Only for a file another run or program really holds.
            return Text(
                "選択されたファイルが他のアプリケーションで使用中の為\n開くことができませんでした"
                "。");
        // The two folder kinds show only the folder, since that is what the user has to mend; the
        // file kinds below show the whole path.
        case RunError::OutputFolderMissing:
            return Text(
                       "保存先のフォルダーが見つかりません。\n%1\n"
                       "フォルダーを確かめてから、もう一度実行してください。")
                .arg(FolderOf(outputPath));
        case RunError::OutputFolderDenied:
            return Text(
                       "保存先のフォルダーにファイルを作成できません"
                       "（書き込みの権限がないか、読み取り専用です）。\n%1\n"
                       "別のフォルダーを選んでください。")
                .arg(FolderOf(outputPath));
        case RunError::OutputFileDenied:
            return Text(
                       "選択されたファイルに書き込めません"
                       "（書き込みの権限がないか、読み取り専用です）。\n%1\n"
                       "別のファイルを選んでください。")
                .arg(file);
        case RunError::OutputNotAFile:
            return Text(
                       "選択されたファイルは通常のファイルではありません（名前付きパイプなど）。\n"
                       "%1\n別の名前か別のフォルダーを選んでください。")
                .arg(file);
        default:
            return Text(
                       "選択されたファイルを開くことができませんでした。\n%1\n"
                       "別の名前か別のフォルダーを選んでください。")
                .arg(file);
    }
}

QString RunErrorMessage(const RunResult& result, const QString& outputPath,
                        const QString& pageFile) {
    QString text = Text("取得処理中にエラーが発生しました。\n");
    switch (result.errorKind) {
        case RunError::PageNotStored:
            return text + Text(
                              "作業ファイルに書き込めませんでした。"
                              "ディスクの空き容量を確かめてください。\n%1")
                              .arg(QDir::toNativeSeparators(pageFile));
        case RunError::PageNotRead:
            return text + Text("作業ファイルを読み込めませんでした。\n%1")
                              .arg(QDir::toNativeSeparators(pageFile));
        case RunError::OutputNotKept:
            return text + Text(
                              "ファイルを保存できませんでした。"
                              "ディスクの空き容量と保存先のフォルダーを確かめてください。\n%1\n"
                              "元のファイルはそのままです。取得した行は記録に残っているので、"
                              "同じ条件でもう一度実行すると続きから保存できます。")
                              .arg(QDir::toNativeSeparators(outputPath));
        case RunError::OutputNotWritten:
            return text + Text(
                              "ファイルに書き込めませんでした。"
                              "ディスクの空き容量を確かめてください。\n%1\n"
                              "書き込みが済んだ行はファイルに残っています。")
                              .arg(QDir::toNativeSeparators(outputPath));
        default:
            // Nothing the user can mend: the engine's words help whoever looks into it.
            return text + Text("予期しないエラーです。\n詳細: %1")
                              .arg(QString::fromStdString(result.error));
    }
}

}  // namespace kestrova
