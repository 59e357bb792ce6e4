/*
 * Writes a run's progress as three lines. Elapsed time is cut to whole seconds here, while the
 * time left goes through ShownTimeLeft() first; without an estimate the last line says that it is
 * being calculated.
 */
#include "ui/time_left_text.h"

#include <algorithm>

namespace kestrova {
namespace {

// "4分10秒", "1時間02分05秒", "40秒".
QString ElapsedText(std::chrono::milliseconds elapsed) {
    // A negative duration is shown as 0 seconds.
    const qint64 seconds = std::max<qint64>(0, elapsed.count() / 1000);
    if (seconds >= 3600) {
        // 3725 seconds give 1 hour, 62 % 60 = 2 minutes and 5 seconds: "1時間02分05秒".
        return QString::fromUtf8("%1時間%2分%3秒")
            .arg(seconds / 3600)
            .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
            .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    }
    if (seconds >= 60) {
        return QString::fromUtf8("%1分%2秒").arg(seconds / 60).arg(seconds % 60);
    }
    return QString::fromUtf8("%1秒").arg(seconds);
}

// "約12分", "約2時間05分", "約40秒".
QString LeftText(std::chrono::milliseconds left) {
    const qint64 seconds = ShownTimeLeft(left).count();
    if (seconds < 60) {
        return QString::fromUtf8("約%1秒").arg(seconds);
    }
    const qint64 minutes = seconds / 60;
    if (minutes < 60) {
        return QString::fromUtf8("約%1分").arg(minutes);
    }
    // From one minute up the seconds are dropped: 7500 seconds are 125 minutes, shown as
    // "約2時間05分".
    return QString::fromUtf8("約%1時間%2分")
        .arg(minutes / 60)
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

QString TimeLeftText(const RunProgress& progress) {
    return QString::fromUtf8("取得済み %1件（判明分 %2件中）\n経過時間 %3\n残り時間 %4")
        .arg(progress.spotsDone)
        .arg(progress.spotsKnown)
        .arg(ElapsedText(progress.elapsed))
        .arg(progress.timeLeft ? LeftText(*progress.timeLeft) : QString::fromUtf8("計算中"));
}

}  // namespace kestrova
