#include "ui/settings_text.h"

#include <QDir>

#include "ui/path_qstring.h"

namespace kestrova {
namespace {

QString Text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QString Utf8(const std::string& text) {
    return QString::fromStdString(text);
}

QString ProblemText(ProfileProblem problem) {
    switch (problem) {
        case ProfileProblem::CannotRead:
            return Text("ファイルを開けません");
        case ProfileProblem::ZeroByte:
            return Text("NUL 文字が含まれています");
        case ProfileProblem::BadUtf16:
            return Text("UTF-16 の文字が壊れています");
        // There is no default label, so a compiler with switch warnings on can point out a kind
        // added later without a text.
        case ProfileProblem::None:
            break;
    }
    return {};
}

}  // namespace

QString ExampleOfValue(const std::string& key) {
    return key == "Proxy" ? Text("正しい書き方の例: Proxy=http://proxy.example.jp:8080")
                          : Text(
                                "正しい書き方の例: Host=directory.example.jp"
                                "（または Host=http://directory.example.jp/）");
}

std::vector<QString> SettingsMessages(const ResolvedSettings& settings) {
    std::vector<QString> messages;
    if (settings.fileRead && settings.fileProblem != ProfileProblem::None) {
        messages.push_back(Text("設定ファイルを読み取れません（%1）。\n%2\n"
                                "既定の設定で起動します。このファイルは書き換えずに残すため、"
                                "選択内容は保存されません。")
                               .arg(ProblemText(settings.fileProblem),
                                    QDir::toNativeSeparators(QStringFromPath(*settings.fileRead))));
    }
    for (const InvalidSetting& invalid : settings.site.invalid) {
        messages.push_back(
            Text("tvr.ini の %1 の値「%2」は正しくありません。\n%3\n既定の設定を使用します。")
                .arg(Utf8(invalid.key), Utf8(invalid.value), ExampleOfValue(invalid.key)));
    }
    for (const MisplacedSetting& misplaced : settings.site.misplaced) {
        messages.push_back(Text("tvr.ini の「%1」の行は [Config] の外にあるため使用されません。\n"
                                "[Config] の行の下に移してください。")
                               .arg(Utf8(misplaced.line)));
    }
    return messages;
}

}  // namespace kestrova
