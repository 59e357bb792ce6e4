#include "ui/run_status_line.h"

namespace kestrova {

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

QString RunStatusLine::SpotDone(std::int32_t done) const {
    return searchName_ + QString::fromUtf8(" 取得中 %1/%2件").arg(done).arg(hits_);
}

}  // namespace kestrova
