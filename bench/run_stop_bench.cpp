// How late a wait on the run's stop wakes after its deadline: the pause after each spot page
// (500 ms), and a short wait. Real time, since a wait spends no CPU.
#include <benchmark/benchmark.h>

#include <chrono>

#include "common/run_stop.h"

namespace {

using Clock = kestrova::RunStop::Clock;

void BM_WaitWakesAtItsDeadline(benchmark::State& state) {
    const kestrova::RunStop stop;
    const auto wait = std::chrono::milliseconds(state.range(0));
    double lateMicroseconds = 0;
    for (auto _ : state) {
        const Clock::time_point deadline = Clock::now() + wait;
        benchmark::DoNotOptimize(stop.WaitUntil(deadline));
        lateMicroseconds +=
            std::chrono::duration<double, std::micro>(Clock::now() - deadline).count();
    }
    state.counters["late_us"] =
        benchmark::Counter(lateMicroseconds, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WaitWakesAtItsDeadline)
    ->Arg(500)
    ->Iterations(20)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaitWakesAtItsDeadline)
    ->Arg(20)
    ->Iterations(200)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
