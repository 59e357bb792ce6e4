// The window's status line during a run, written from the engine's progress: the search's
// prefecture and category, then its counts, "北海道 - 代理店 取得中 1/3件".
#pragma once

#include <QString>
#include <cstdint>
#include <optional>

#include "fetch/run_observer.h"

namespace kestrova {

class RunStatusLine {
  public:
    // The search the next lines are about ("全都道府県 - 全分類" for the whole site).
    void SearchStarted(const SearchStart& search);
    // The line once the search's hit count is known; nothing when spots follow, whose lines
    // come after each of them.
    std::optional<QString> HitsCounted(std::int32_t hits);
    // The line after each spot.
    QString SpotDone(std::int32_t done) const;

  private:
    QString searchName_;
    std::int32_t hits_ = 0;
};

}  // namespace kestrova
