#include "ui/run_status_line.h"

#include <QDateTime>
#include <chrono>

namespace kestrova {

namespace {

// "14:05:30" in local time.
QString ClockTime(std::chrono::system_clock::time_point when) {
    const qint64 ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("HH:mm:ss"));
}

}  // namespace

QString RunStatusLine::StartText() {
    return QString::fromUtf8("ページ情報取得中です。しばらくお待ちください。");
}

QString RunStatusLine::WaitText(const RunWait& wait) {
    return (wait.kind == RunWait::Kind::Outage
                ? QString::fromUtf8("サイトに接続できません。次の再試行 ")
                : QString::fromUtf8("サイトが混雑しています。次の再試行 ")) +
           ClockTime(wait.nextTry);
}

std::optional<QString> RunStatusLine::Line(RunFact fact, const RunSnapshot& run) {
    switch (fact) {
        case RunFact::SearchStarted:
            return std::nullopt;
        case RunFact::HitsCounted:
            if (run.hits > 0) {
                return std::nullopt;
            }
            return SearchLine(run);
        case RunFact::SpotDone:
            return SearchLine(run);
        case RunFact::OutageWait:
        case RunFact::BusyWait:
            return run.wait ? std::optional<QString>(WaitText(*run.wait)) : std::nullopt;
        case RunFact::SiteAnswered:
            return shown_;
    }
    return std::nullopt;
}

QString RunStatusLine::SearchLine(const RunSnapshot& run) {
    const QString search = run.search.WholeSite()
                               ? QString::fromUtf8("全都道府県 - 全分類")
                               : QString::fromStdString(run.search.prefectureName) +
                                     QStringLiteral(" - ") +
                                     QString::fromStdString(run.search.categoryName);
    shown_ = search + QString::fromUtf8(" 取得中 %1/%2件").arg(run.spotsDone).arg(run.hits);
    return shown_;
}

}  // namespace kestrova
