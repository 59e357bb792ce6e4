// The window's status line during a run, written from the engine's progress: the search's
// prefecture and category, then its counts, "北海道 - 代理店 取得中 1/3件"; while the run waits
// for a site that stopped answering, when it tries again.
#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>

#include "run/run_observer.h"

namespace kestrova {

class RunStatusLine {
  public:
    // The line a run starts with, until its first count.
    static QString StartText();

    // The search the next lines are about ("全都道府県 - 全分類" for the whole site).
    void SearchStarted(const SearchStart& search);
    // The line once the search's hit count is known; nothing when spots follow, whose lines
    // come after each of them.
    std::optional<QString> HitsCounted(std::int32_t hits);
    // The line after each spot.
    QString SpotDone(std::int32_t done);
    // The line while the run waits for the site: "サイトに接続できません。次の再試行 14:05:30"
    // (the local time of the next try).
    static QString OutageWait(std::chrono::system_clock::time_point nextTry);
    // The line while the run waits as a busy site asked: "サイトが混雑しています。次の再試行
    // 14:05:30".
    static QString BusyWait(std::chrono::system_clock::time_point nextTry);
    // The line while a request has had no answer for a while: "サイトが応答しません（14:05:30
    // から応答を待っています）" (the local time since which the site has not answered).
    static QString SiteSilent(std::chrono::system_clock::time_point since);
    // The line while the workbook is being saved: "Excelブックを保存しています。…", and with a stop
    // requested, that the run ends once it is saved.
    static QString WorkbookSaving(bool stopRequested);
    // The line shown before the wait, shown again once the site answers.
    const QString& Shown() const { return shown_; }

  private:
    QString searchName_;
    std::int32_t hits_ = 0;
    QString shown_ = StartText();
};

}  // namespace kestrova
