// How the fetch engine talks to its front end (the window's worker, or the terminal).
#pragma once

#include <cstdint>
#include <string>

#include "fetch/page_failure.h"

namespace kestrova {

class JobObserver {
  public:
    virtual ~JobObserver() = default;
    // Polled between page lines and between searches.
    virtual bool StopRequested() = 0;
    // The run's progress range is 0..totalSteps, stepped once before each search.
    virtual void ProgressInit(std::int32_t totalSteps) = 0;
    virtual void ProgressStep() = 0;
    // The status line, CP932, e.g. "北海道 - 代理店 取得中 2/5件".
    virtual void ShowCount(const std::string& statusCp932) = 0;
    // The numbers behind the next status line, for front ends that draw their own progress;
    // called right before each ShowCount.
    virtual void SpotCounts(std::int32_t /*done*/, std::int32_t /*hits*/) {}
    // A row has reached the CSV file.
    virtual void RowWritten() = 0;
    // A page could not be fetched; called as it happens.
    virtual void PageFailed(const PageFailure& /*failure*/) {}
};

}  // namespace kestrova
