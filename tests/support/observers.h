// Front ends for running the fetch engine in tests: one that wants nothing, and one that
// remembers every call, for checking what a run reported and in what order.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/cp932.h"
#include "fetch/job_observer.h"

namespace kestrova::test {

class NullObserver : public JobObserver {
  public:
    bool StopRequested() override { return false; }
    void ProgressInit(std::int32_t) override {}
    void ProgressStep() override {}
    void ShowCount(const std::string&) override {}
    void RowWritten() override {}
};

class RecordingObserver : public JobObserver {
  public:
    bool StopRequested() override { return stopWhen && stopWhen(); }
    void ProgressInit(std::int32_t totalSteps) override {
        calls.push_back("init " + std::to_string(totalSteps));
    }
    void ProgressStep() override { calls.push_back("step"); }
    void ShowCount(const std::string& statusCp932) override {
        calls.push_back("status " + Cp932ToUtf8(statusCp932));
    }
    void RowWritten() override { calls.push_back("row"); }
    void PageFailed(const PageFailure& failure) override { failures.push_back(failure); }

    std::function<bool()> stopWhen;
    std::vector<std::string> calls;  // "init N", "step", "status <UTF-8 text>", "row"
    std::vector<PageFailure> failures;
};

}  // namespace kestrova::test
