#include "cli/terminal_observer.h"

#include <algorithm>

namespace kestrova {
namespace {

constexpr std::int32_t kBarWidth = 20;

// Terminal columns a UTF-8 text takes: ASCII one, everything else (kana, kanji) two.
int DisplayWidth(const std::string& text) {
    int width = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            width += 1;
        else if (byte >= 0xC0)
            width += 2;
    }
    return width;
}

// "東京都 - 代理店", or "全都道府県 - 全分類" for the one search over the whole site.
std::string SearchName(const SearchStart& search) {
    if (search.WholeSite())
        return "全都道府県 - 全分類";
    return search.prefectureName + " - " + search.categoryName;
}

}  // namespace

std::string PageFailureLine(const PageFailure& failure) {
    const char* kind = failure.kind == PageKind::Search ? "search page" : "entry page";
    return std::string("kestrova-fetch: could not fetch ") + kind + " " + failure.url + ": " +
           failure.reason;
}

std::string ProgressLine(std::int32_t stepsDone, std::int32_t totalSteps, std::int32_t spotsDone,
                         std::int32_t hits, const std::string& statusUtf8, int columns) {
    double fraction = 0;
    if (totalSteps > 0) {
        const double inSearch =
            hits > 0 ? std::clamp(static_cast<double>(spotsDone) / hits, 0.0, 1.0) : 0.0;
        fraction = std::clamp((std::max(stepsDone - 1, 0) + inSearch) / totalSteps, 0.0, 1.0);
    }
    const auto filled = static_cast<std::int32_t>(fraction * kBarWidth);
    std::string line = "[";
    line.append(static_cast<std::size_t>(filled), '#');
    line.append(static_cast<std::size_t>(kBarWidth - filled), '-');
    line += "] " + std::to_string(stepsDone) + "/" + std::to_string(totalSteps);
    if (statusUtf8.empty())
        return line;
    // A line wider than the terminal would wrap, and the carriage return could not redraw it.
    if (DisplayWidth(line) + 2 + DisplayWidth(statusUtf8) < columns)
        return line + "  " + statusUtf8;
    return DisplayWidth(statusUtf8) < columns ? statusUtf8 : line;
}

TerminalObserver::TerminalObserver(const volatile std::sig_atomic_t& stopFlag, std::FILE* out,
                                   bool quiet, int barColumns)
    : stopFlag_(stopFlag), out_(out), quiet_(quiet), barColumns_(quiet ? 0 : barColumns) {}

bool TerminalObserver::StopRequested() {
    return stopFlag_ != 0;
}

void TerminalObserver::SearchStarted(const SearchStart& search) {
    totalSteps_ = search.total;
    stepsDone_ = search.number;
    searchName_ = SearchName(search);
    spotsDone_ = 0;
    hits_ = 0;
    searchLineDue_ = true;
    if (barColumns_ > 0)
        Redraw({});
}

void TerminalObserver::HitsCounted(std::int32_t hits) {
    hits_ = hits;
    if (hits <= 0)
        ShowCounts();
}

void TerminalObserver::SpotDone(std::int32_t done) {
    spotsDone_ = done;
    ShowCounts();
}

void TerminalObserver::ShowCounts() {
    if (quiet_)
        return;
    if (barColumns_ > 0)
        Redraw(searchName_ + " 取得中 " + std::to_string(spotsDone_) + "/" + std::to_string(hits_) +
               "件");
    else if (searchLineDue_)
        PrintSearchLine();
}

void TerminalObserver::PrintSearchLine() {
    // A log keeps one line per search: "[3/10] 東京都 - 代理店 5件".
    std::fprintf(out_, "[%d/%d] %s %d件\n", stepsDone_, totalSteps_, searchName_.c_str(), hits_);
    std::fflush(out_);
    searchLineDue_ = false;
}

void TerminalObserver::PageFailed(const PageFailure& failure) {
    // In a log a spot's failure comes under its search's line, which it would otherwise precede.
    if (failure.kind == PageKind::Spot && barColumns_ == 0 && !quiet_ && searchLineDue_)
        PrintSearchLine();
    // The message takes the bar's line; the bar comes back below it at its next update.
    if (barShown_) {
        std::fputs("\r\x1b[K", out_);
        barShown_ = false;
    }
    std::fprintf(out_, "%s\n", PageFailureLine(failure).c_str());
    std::fflush(out_);
}

void TerminalObserver::Redraw(const std::string& statusUtf8) {
    // Carriage return and erase-line redraw the bar in place.
    const std::string line =
        ProgressLine(stepsDone_, totalSteps_, spotsDone_, hits_, statusUtf8, barColumns_);
    std::fprintf(out_, "\r\x1b[K%s", line.c_str());
    std::fflush(out_);
    barShown_ = true;
}

void TerminalObserver::Finish() {
    if (barShown_) {
        std::fputc('\n', out_);
        std::fflush(out_);
        barShown_ = false;
    }
}

}  // namespace kestrova
