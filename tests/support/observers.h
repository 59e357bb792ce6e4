// Front ends for running the fetch engine in tests: one that wants nothing, and one that
// remembers every fact it is told, for checking what a run reported and in what order.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "fetch/run_observer.h"

namespace kestrova::test {

class NullObserver : public RunObserver {
  public:
    bool StopRequested() override { return false; }
    void SearchStarted(const SearchStart&) override {}
    void HitsCounted(std::int32_t) override {}
    void SpotDone(std::int32_t) override {}
    void PageFailed(const PageFailure&) override {}
};

class RecordingObserver : public RunObserver {
  public:
    bool StopRequested() override { return stopWhen && stopWhen(); }
    void SearchStarted(const SearchStart& search) override {
        std::string call =
            "search " + std::to_string(search.number) + "/" + std::to_string(search.total) + " ";
        if (search.WholeSite())
            call += "whole site";
        else
            call += search.prefectureCode + " " + search.prefectureName + " " +
                    search.categoryCode + " " + search.categoryName;
        calls.push_back(call);
    }
    void HitsCounted(std::int32_t hits) override {
        calls.push_back("hits " + std::to_string(hits));
    }
    void SpotDone(std::int32_t done) override { calls.push_back("spot " + std::to_string(done)); }
    void PageFailed(const PageFailure& failure) override { failures.push_back(failure); }

    std::function<bool()> stopWhen;
    // "search 2/4 01 北海道 09 その他" ("search 1/1 whole site"), "hits N", "spot N"
    std::vector<std::string> calls;
    std::vector<PageFailure> failures;
};

}  // namespace kestrova::test
