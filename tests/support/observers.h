// Front ends for running the fetch engine in tests: one that wants nothing, and one that
// remembers every fact it is told, for checking what a run reported and in what order.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/run_stop.h"
#include "run/run_observer.h"

namespace kestrova::test {

// A stop nobody raises, for runs that go to their end.
inline const RunStop& NoStop() {
    static const RunStop stop;
    return stop;
}

class NullObserver : public RunObserver {
  public:
    void Progressed(RunFact, const RunSnapshot&) override {}
    void PageFailed(const PageFailure&) override {}
    void PageShort(const ShortPage&) override {}
};

// Each snapshot is recorded as the fact that brought it, with what that fact changed.
class RecordingObserver : public RunObserver {
  public:
    void Progressed(RunFact fact, const RunSnapshot& run) override {
        snapshots.push_back(run);
        switch (fact) {
            case RunFact::SearchStarted:
                Record(SearchCall(run.search));
                return;
            case RunFact::HitsCounted:
                Record("hits " + std::to_string(run.hits));
                progress.push_back(run.progress);
                return;
            case RunFact::SpotDone:
                Record("spot " + std::to_string(run.spotsDone));
                progress.push_back(run.progress);
                return;
            case RunFact::OutageWait:
                progress.push_back(run.progress);
                outageWaits.push_back(*run.wait);
                Record("outage wait " + std::to_string(run.wait->number));
                return;
            case RunFact::SiteAnswered:
                Record("site answered");
                return;
            case RunFact::BusyWait:
                busyWaits.push_back(*run.wait);
                Record("busy wait");
                return;
            case RunFact::SiteSilent:
                silences.push_back(*run.silentSince);
                Record("site silent");
                return;
            case RunFact::WorkbookSaving:
                Record("workbook saving");
                return;
        }
    }
    void PageFailed(const PageFailure& failure) override { failures.push_back(failure); }
    void PageShort(const ShortPage& page) override {
        shortPages.push_back(page);
        Record(page.kind == PageKind::Search ? "short search" : "not an entry page");
    }

    // "search 2/4 01 北海道 09 その他" ("search 1/1 whole site"), "hits N", "spot N",
    // "short search", "not an entry page", "outage wait N", "site answered", "busy wait",
    // "site silent", "workbook saving"
    std::vector<std::string> calls;
    std::vector<PageFailure> failures;
    std::vector<ShortPage> shortPages;
    std::vector<RunProgress> progress;  // as measured after each count, spot and outage wait
    std::vector<RunWait> outageWaits;
    std::vector<RunWait> busyWaits;
    std::vector<std::chrono::system_clock::time_point> silences;  // since when, as told
    std::vector<RunSnapshot> snapshots;                           // every one told
    // Called with each call as it is recorded: a test raises the run's stop, or changes the
    // site, at an exact point of the run.
    std::function<void(const std::string& call)> onCall;
    RunStop stop;  // the run's stop, for CarryOutRun

  private:
    static std::string SearchCall(const SearchStart& search) {
        std::string call =
            "search " + std::to_string(search.number) + "/" + std::to_string(search.total) + " ";
        if (search.WholeSite())
            return call + "whole site";
        return call + search.prefectureCode + " " + search.prefectureName + " " +
               search.categoryCode + " " + search.categoryName;
    }
    void Record(std::string call) {
        calls.push_back(std::move(call));
        if (onCall)
            onCall(calls.back());
    }
};

}  // namespace kestrova::test
