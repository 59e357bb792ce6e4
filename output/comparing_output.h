// An output that also compares each row it takes with an earlier harvest, as the file holds it.
#pragma once

#include <memory>

#include "output/change_report.h"
#include "output/run_output.h"

namespace kestrova {

class ComparingOutput : public RunOutput {
  public:
    ComparingOutput(RunOutput& output, OutputFormat format, ChangeComparison& changes)
        : output_(output), format_(format), changes_(changes) {}

    void WriteRow(const SpotRecord& record) override {
        output_.WriteRow(record);
        changes_.Add(OutputTexts(record, format_));
    }
    bool HeaderWritten() const override { return output_.HeaderWritten(); }
    void Finish(OutputEnd end) override { output_.Finish(end); }
    void FinishWithChanges(const ChangeComparison& changes) override {
        output_.FinishWithChanges(changes);
    }
    std::filesystem::path ChangeReportPath() const override { return output_.ChangeReportPath(); }

  private:
    RunOutput& output_;
    OutputFormat format_;
    ChangeComparison& changes_;
};

}  // namespace kestrova
