// The 70-byte wrap at N and 2N characters of mixed Japanese and ASCII text; prints
// time(2N) / time(N), which is about 2 when the wrap is linear.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>

#include "textops/wrap.h"

namespace {

pd::Text MixedText(std::size_t n) {
  const pd::TextView units = u"abcあいう \r\nｱｲ漢字x";
  pd::Text t;
  t.reserve(n);
  for (std::size_t i = 0; t.size() < n; ++i) t.push_back(units[i % units.size()]);
  return t;
}

void BM_Wrap(benchmark::State& state) {
  pd::Text text = MixedText(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(pd::WrapAtBytes(pd::TrimForWrap(text)));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Medians of several runs: the ratio must not hang on one noisy run.
BENCHMARK(BM_Wrap)->Arg(100000)->Arg(200000)->MinTime(0.2)->Repetitions(7)->ReportAggregatesOnly(true);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& r : runs)
      if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
        times_[r.run_name.function_name + "/" + r.run_name.args] = r.GetAdjustedCPUTime();
    ConsoleReporter::ReportRuns(runs);
  }
  double Time(const std::string& name) const { return times_.at(name); }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The code page's width table fills on first use; keep that out of both timings.
  benchmark::DoNotOptimize(pd::WrapAtBytes(MixedText(1000)));
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double n = reporter.Time("BM_Wrap/100000"), twoN = reporter.Time("BM_Wrap/200000");
  double ratio = n > 0 ? twoN / n : 0;
  std::printf("wrap time(2N) / time(N) at N = 100000: %.2f\n", ratio);
  return 0;
}
