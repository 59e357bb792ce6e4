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
    void SearchStarted(const SearchStart&) override {}
    void HitsCounted(std::int32_t) override {}
    void SpotDone(std::int32_t) override {}
    void PageFailed(const PageFailure&) override {}
    void PageShort(const ShortPage&) override {}
    void ProgressMeasured(const RunProgress&) override {}
    void OutageWaitStarted(const OutageWait&) override {}
    void SiteAnswered(std::chrono::milliseconds) override {}
    void BusyWaitStarted(const BusyWait&) override {}
    void SiteSilent(const SilentSite&) override {}
    void WorkbookSaving() override {}
};

class RecordingObserver : public RunObserver {
  public:
    void SearchStarted(const SearchStart& search) override {
        std::string call =
            "search " + std::to_string(search.number) + "/" + std::to_string(search.total) + " ";
        if (search.WholeSite())
            call += "whole site";
        else
            call += search.prefectureCode + " " + search.prefectureName + " " +
                    search.categoryCode + " " + search.categoryName;
        Record(call);
    }
    void HitsCounted(std::int32_t hits) override { Record("hits " + std::to_string(hits)); }
    void SpotDone(std::int32_t done) override { Record("spot " + std::to_string(done)); }
    void PageFailed(const PageFailure& failure) override { failures.push_back(failure); }
    void PageShort(const ShortPage& page) override {
        shortPages.push_back(page);
        Record(page.kind == PageKind::Search ? "short search" : "not an entry page");
    }
    void ProgressMeasured(const RunProgress& measured) override { progress.push_back(measured); }
    void OutageWaitStarted(const OutageWait& wait) override {
        outageWaits.push_back(wait);
        Record("outage wait " + std::to_string(wait.number));
    }
    void SiteAnswered(std::chrono::milliseconds) override { Record("site answered"); }
    void BusyWaitStarted(const BusyWait& wait) override {
        busyWaits.push_back(wait);
        Record("busy wait");
    }
    void SiteSilent(const SilentSite& silent) override {
        silences.push_back(silent);
        Record("site silent");
    }
    void WorkbookSaving() override { Record("workbook saving"); }

    // "search 2/4 01 北海道 09 その他" ("search 1/1 whole site"), "hits N", "spot N",
    // "short search", "not an entry page", "outage wait N", "site answered", "busy wait",
    // "site silent", "workbook saving"
    std::vector<std::string> calls;
    std::vector<PageFailure> failures;
    std::vector<ShortPage> shortPages;
    std::vector<RunProgress> progress;
    std::vector<OutageWait> outageWaits;
    std::vector<BusyWait> busyWaits;
    std::vector<SilentSite> silences;
    // Called with each call as it is recorded: a test raises the run's stop, or changes the
    // site, at an exact point of the run.
    std::function<void(const std::string& call)> onCall;
    RunStop stop;  // the run's stop, for CarryOutRun

  private:
    void Record(std::string call) {
        calls.push_back(std::move(call));
        if (onCall)
            onCall(calls.back());
    }
};

}  // namespace kestrova::test
