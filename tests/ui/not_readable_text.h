// The message for a tvr.ini the window cannot read, as the settings tests expect it; "FILE" stands
// for the file's path.
#pragma once

#include <QString>
#include <string>

namespace kestrova::test {

inline std::string NotReadable(const char* why) {
    return QString::fromUtf8(
               "設定ファイルを読み取れません（%1）。\nFILE\n既定の設定で起動します。"
               "このファイルは書き換えずに残すため、選択内容は保存されません。")
        .arg(QString::fromUtf8(why))
        .toStdString();
}

}  // namespace kestrova::test
