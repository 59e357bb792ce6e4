#include "cli/terminal_observer.h"

#include "cli/display_width.h"
#include "cli/stop_signal.h"
#include "run/run_pace.h"

#include <algorithm>
#include <ctime>

namespace kestrova {
namespace {

// Cells between the brackets; each stands for one twentieth of the run.
constexpr std::int32_t kBarWidth = 20;

// "東京都 - 代理店", or "全都道府県 - 全分類" for the one search over the whole site.
std::string SearchName(const SearchStart& search) {
    // Tested first, so the prefecture and category names are not read for a whole-site search.
    if (search.WholeSite())
        return "全都道府県 - 全分類";
    return search.prefectureName + " - " + search.categoryName;
}

// Pads minutes and seconds; callers pass remainders of 60, so the value is between 0 and 59.
std::string TwoDigits(long long value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

// "4:10", "1:04:10".
std::string ClockText(std::chrono::milliseconds elapsed) {
    // Part seconds are dropped and a negative time shows as 0:00. For example, 3850 s gives 1
    // hour, 64 % 60 = 4 minutes and 10 seconds, so "1:04:10"; 250 s has no hour, so its minutes
    // stay unpadded: "4:10".
    const long long seconds = std::max<long long>(0, elapsed.count() / 1000);
    const long long hours = seconds / 3600;
    const std::string minutesAndSeconds =
        (hours > 0 ? TwoDigits(seconds / 60 % 60) : std::to_string(seconds / 60)) + ":" +
        TwoDigits(seconds % 60);
    return hours > 0 ? std::to_string(hours) + ":" + minutesAndSeconds : minutesAndSeconds;
}

// "about 40 s", "about 12 min", "about 2 h 05 min".
std::string AboutText(std::chrono::milliseconds left) {
    // The unit is chosen from the value ShownTimeLeft gives, not from the raw estimate. From an
    // hour up the minutes are padded: 7500 s is 125 min, shown as "about 2 h 05 min".
    const long long seconds = ShownTimeLeft(left).count();
    if (seconds < 60)
        return "about " + std::to_string(seconds) + " s";
    const long long minutes = seconds / 60;
    if (minutes < 60)
        return "about " + std::to_string(minutes) + " min";
    return "about " + std::to_string(minutes / 60) + " h " + TwoDigits(minutes % 60) + " min";
}

// "30 s", "5 min", "3 min 20 s".
std::string WaitText(std::chrono::milliseconds wait) {
    // Rounds up to whole seconds, so a wait is not shown shorter than it is: 29001 ms reads "30
    // s", while 0 stays "0 s". 200000 ms is 200 s, hence "3 min 20 s".
    const long long seconds = (wait.count() + 999) / 1000;
    if (seconds < 60)
        return std::to_string(seconds) + " s";
    const std::string minutes = std::to_string(seconds / 60) + " min";
    return seconds % 60 == 0 ? minutes : minutes + " " + std::to_string(seconds % 60) + " s";
}

// "14:05:30" in the local time zone. The command has one thread, so localtime's shared buffer
// is safe here.
std::string LocalClockTime(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    char text[16] = {};
    // If the time cannot be converted, the zero-filled buffer gives an empty string.
    if (const std::tm* local = std::localtime(&seconds))
        std::strftime(text, sizeof text, "%H:%M:%S", local);
    return text;
}

}  // namespace

std::string PageFailureLine(const PageFailure& failure) {
    const char* kind = failure.kind == PageKind::Search ? "search page" : "entry page";
    return std::string("kestrova-fetch: could not fetch ") + kind + " " + failure.url + ": " +
           failure.reason;
}

std::string ShortPageLine(const ShortPage& page) {
    if (page.kind == PageKind::Spot)
        return "kestrova-fetch: not an entry page (no name, no labelled row), its row has only "
               "the code and the URL: " +
               page.url;
    const std::string counts = std::to_string(page.statedHits) + " hits but links " +
                               std::to_string(page.spotLinks) + " entry pages, " +
                               std::to_string(page.MissingSpots()) + " missing: " + page.url;
    if (page.resultsPages > 1)
        return "kestrova-fetch: the search's " + std::to_string(page.resultsPages) +
               " results pages state " + counts;
    return "kestrova-fetch: the results page states " + counts;
}

std::string WaitLine(const RunWait& wait) {
    const std::string why = wait.kind == RunWait::Kind::Outage
                                ? "the site cannot be reached (" + wait.reason + ")"
                                : "the site is busy (" + wait.reason + ") and asks for a wait";
    return "kestrova-fetch: " + why + "; waiting " + WaitText(wait.wait) + ", next try at " +
           LocalClockTime(wait.nextTry);
}

std::string SilentSiteLine(std::chrono::system_clock::time_point since) {
    return "kestrova-fetch: the site is not answering (no answer since " + LocalClockTime(since) +
           "); still waiting";
}

std::string PaceText(const RunProgress& progress) {
    std::string text = std::to_string(progress.spotsDone) + "/" +
                       std::to_string(progress.spotsKnown) + " entries, " +
                       ClockText(progress.elapsed) + " elapsed";
    if (progress.timeLeft)
        text += ", " + AboutText(*progress.timeLeft) + " left";
    return text;
}

std::string ProgressLine(std::int32_t stepsDone, std::int32_t totalSteps, std::int32_t spotsDone,
                         std::int32_t hits, const std::string& statusUtf8,
                         const std::string& paceText, int columns) {
    // Stays 0, an empty bar, while the number of searches is unknown or zero.
    double fraction = 0;
    if (totalSteps > 0) {
        // The share of the current search already done; with no hits it is 0, which also avoids
        // dividing by zero.
        const double inSearch =
            hits > 0 ? std::clamp(static_cast<double>(spotsDone) / hits, 0.0, 1.0) : 0.0;
        // stepsDone is the number of the search under way, so only the ones before it count as
        // complete. Search 3 of 10 with 5 of 10 spots gives (2 + 0.5) / 10 = 0.25, which fills 5
        // of the 20 cells.
        fraction = std::clamp((std::max(stepsDone - 1, 0) + inSearch) / totalSteps, 0.0, 1.0);
    }
    // The clamped fraction keeps this within 0 to kBarWidth. A negative count would become a huge
    // size in the casts below.
    const auto filled = static_cast<std::int32_t>(fraction * kBarWidth);
    std::string bar = "[";
    bar.append(static_cast<std::size_t>(filled), '#');
    bar.append(static_cast<std::size_t>(kBarWidth - filled), '-');
    bar += "] " + std::to_string(stepsDone) + "/" + std::to_string(totalSteps);
    std::string status = statusUtf8;
    if (!paceText.empty())
        status += (status.empty() ? "" : "  ") + paceText;
    // A line wider than the terminal would wrap, and the carriage return could not redraw it.
    for (const std::string& line :
         {status.empty() ? bar : bar + "  " + status,
          statusUtf8.empty() ? bar : bar + "  " + statusUtf8, statusUtf8}) {
        // Candidates run from fullest to shortest and the first that fits wins. Width is measured
        // in terminal columns, not bytes, because the Japanese names take several bytes per
        // character.
        if (!line.empty() && DisplayWidth(line) < columns)
            return line;
    }
    return bar;
}

// Quiet sets the bar width to 0, so the other methods can test barColumns_ alone to know whether a
// bar is wanted.
TerminalObserver::TerminalObserver(std::FILE* out, bool quiet, int barColumns)
    : out_(out), quiet_(quiet), barColumns_(quiet ? 0 : barColumns) {}

void TerminalObserver::Progressed(RunFact fact, const RunSnapshot& run) {
    run_ = run;
    switch (fact) {
        case RunFact::SearchStarted:
            searchLineDue_ = true;
            if (barColumns_ > 0)
                Redraw();
            return;
        case RunFact::HitsCounted:
        case RunFact::SpotDone:
            ShowProgress();
            return;
        case RunFact::OutageWait:
            ShowProgress();
            PrintMessage(WaitLine(*run.wait));
            return;
        case RunFact::SiteAnswered:
            PrintMessage("kestrova-fetch: the site answers again after " +
                         WaitText(run.outageLasted) + "; the run goes on");
            return;
        case RunFact::BusyWait:
            PrintMessage(WaitLine(*run.wait));
            return;
        case RunFact::SiteSilent:
            PrintMessage(SilentSiteLine(*run.silentSince));
            return;
        case RunFact::WorkbookSaving:
            // A stop that came during the walk waits for the save too: say so now.
            if (SaveUnderway())
                PrintMessage(
                    std::string(kStopAfterTheSaveLine.substr(0, kStopAfterTheSaveLine.size() - 1)));
            return;
    }
}

void TerminalObserver::ShowProgress() {
    pace_ = PaceText(run_.progress);
    if (quiet_)
        return;
    if (barColumns_ > 0) {
        Redraw();
    } else if (searchLineDue_ && run_.counted) {
        // A log keeps one line per search, once its count is known:
        // "[3/10] 東京都 - 代理店 5件  12/20 entries, 0:09 elapsed, about 40 s left".
        std::fprintf(out_, "[%d/%d] %s %d件  %s\n", run_.search.number, run_.search.total,
                     SearchName(run_.search).c_str(), run_.hits, pace_.c_str());
        std::fflush(out_);
        searchLineDue_ = false;
        printed_ = true;
    }
}

void TerminalObserver::PageFailed(const PageFailure& failure) {
    PrintMessage(PageFailureLine(failure));
}

void TerminalObserver::PageShort(const ShortPage& page) {
    PrintMessage(ShortPageLine(page));
}

void TerminalObserver::PrintMessage(const std::string& line) {
    if (barShown_) {
        std::fputs("\r\x1b[K", out_);
        barShown_ = false;
    }
    std::fprintf(out_, "%s\n", line.c_str());
    std::fflush(out_);
    printed_ = true;
}

void TerminalObserver::Redraw() {
    const std::string status = run_.counted ? SearchName(run_.search) + " 取得中 " +
                                                  std::to_string(run_.spotsDone) + "/" +
                                                  std::to_string(run_.hits) + "件"
                                            : std::string();
    // Carriage return and erase-line redraw the bar in place.
    const std::string line =
        ProgressLine(run_.search.number, run_.search.total, run_.spotsDone, run_.hits, status,
                     run_.counted ? pace_ : std::string(), barColumns_);
    std::fprintf(out_, "\r\x1b[K%s", line.c_str());
    std::fflush(out_);
    barShown_ = true;
    printed_ = true;
}

// Does nothing when no bar is on the line, so calling it again is harmless.
void TerminalObserver::Finish() {
    if (barShown_) {
        std::fputc('\n', out_);
        std::fflush(out_);
        barShown_ = false;
    }
}

}  // namespace kestrova
