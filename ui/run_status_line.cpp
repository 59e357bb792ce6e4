#include "ui/run_status_line.h"

#include <QDateTime>

namespace kestrova {

QString RunStatusLine::StartText() {
    return QString::fromUtf8("ページ情報取得中です。しばらくお待ちください。");
}

void RunStatusLine::SearchStarted(const SearchStart& search) {
    searchName_ = search.WholeSite()
                      ? QString::fromUtf8("全都道府県 - 全分類")
                      : QString::fromStdString(search.prefectureName) + QStringLiteral(" - ") +
                            QString::fromStdString(search.categoryName);
    hits_ = 0;
}

std::optional<QString> RunStatusLine::HitsCounted(std::int32_t hits) {
    hits_ = hits;
    if (hits > 0) {
        return std::nullopt;
    }
    return SpotDone(0);
}

QString RunStatusLine::SpotDone(std::int32_t done) {
    shown_ = searchName_ + QString::fromUtf8(" 取得中 %1/%2件").arg(done).arg(hits_);
    return shown_;
}

namespace {

// "14:05:30" in local time.
QString ClockTime(std::chrono::system_clock::time_point when) {
    const qint64 ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace

QString RunStatusLine::OutageWait(std::chrono::system_clock::time_point nextTry) {
    return QString::fromUtf8("サイトに接続できません。次の再試行 ") + ClockTime(nextTry);
}

QString RunStatusLine::SiteSilent(std::chrono::system_clock::time_point since) {
    return QString::fromUtf8("サイトが応答しません（%1 から応答を待っています）")
        .arg(ClockTime(since));
}

QString RunStatusLine::WorkbookSaving(bool stopRequested) {
    return stopRequested
               ? QString::fromUtf8("Excelブックを保存しています。保存が終わってから中断します。")
               : QString::fromUtf8("Excelブックを保存しています。しばらくお待ちください。");
}

QString RunStatusLine::BusyWait(std::chrono::system_clock::time_point nextTry) {
    return QString::fromUtf8("サイトが混雑しています。次の再試行 ") + ClockTime(nextTry);
}

}  // namespace kestrova
