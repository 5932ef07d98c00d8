// What the name score costs on top of the MD5 digest it starts from: ComputeNameScore
// against platform::Md5 alone over the same bytes, for short, medium and long names.
// After the usual table it prints one line per length:
//   score-cost <bytes> <score ns> <md5 ns> <ratio>
// with the medians of the repetitions (CPU time).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "calc/name_score.h"
#include "platform/digest.h"

namespace {

std::string NameOfLength(std::int64_t bytes) {
  std::string name;
  for (std::int64_t i = 0; i < bytes; ++i) name.push_back(static_cast<char>('a' + i % 26));
  return name;
}

void BM_Md5(benchmark::State& state) {
  const std::string name = NameOfLength(state.range(0));
  for (auto _ : state) {
    auto digest = yaoheng::platform::Md5(name);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_ComputeNameScore(benchmark::State& state) {
  const std::string name = NameOfLength(state.range(0));
  for (auto _ : state) {
    auto score = yaoheng::calc::ComputeNameScore(name);
    benchmark::DoNotOptimize(score);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

constexpr int kRepetitions = 9;

BENCHMARK(BM_Md5)->Arg(3)->Arg(64)->Arg(4096)->Repetitions(kRepetitions)->ReportAggregatesOnly();
BENCHMARK(BM_ComputeNameScore)
    ->Arg(3)
    ->Arg(64)
    ->Arg(4096)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly();

// Keeps the median of every benchmark while the console shows the usual table.
class MedianKeeper final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
      const double ns =
          run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit) * 1e9;
      medians_[run.run_name.function_name][run.run_name.args] = ns;
    }
  }
  const std::map<std::string, std::map<std::string, double>>& medians() const { return medians_; }

 private:
  std::map<std::string, std::map<std::string, double>> medians_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  MedianKeeper keeper;
  benchmark::RunSpecifiedBenchmarks(&keeper);
  benchmark::Shutdown();

  const auto score = keeper.medians().find("BM_ComputeNameScore");
  const auto md5 = keeper.medians().find("BM_Md5");
  if (score == keeper.medians().end() || md5 == keeper.medians().end()) return 0;
  for (const char* bytes : {"3", "64", "4096"}) {
    const auto s = score->second.find(bytes);
    const auto m = md5->second.find(bytes);
    if (s == score->second.end() || m == md5->second.end() || m->second <= 0) continue;
    std::printf("score-cost %s %.1f %.1f %.2f\n", bytes, s->second, m->second,
                s->second / m->second);
  }
  return 0;
}
