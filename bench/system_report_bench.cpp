// The system report: the tree walk over process tables of 100 to 30,000
// processes (a flat table and a tree of fan-out 4; the walk scans the table
// once per printed process, stopping when the 64,000-byte text is full),
// and the whole report built from this machine's real state.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/platform.h"
#include "system/report_blocks.h"
#include "system/report_text.h"
#include "system/system_report.h"

namespace {

using namespace kelpanto;

std::vector<platform::ProcessInfo> table(std::uint32_t count, std::uint32_t fanOut) {
  std::vector<platform::ProcessInfo> processes;
  for (std::uint32_t pid = 1; pid <= count; ++pid) {
    std::uint32_t parent = fanOut == 0 ? 0 : (pid - 1) / fanOut;
    processes.push_back({pid, parent, 1, 1, 0x0200, pid * 7, "/usr/bin/program"});
  }
  return processes;
}

void treeWalk(benchmark::State& state, std::uint32_t fanOut) {
  std::vector<platform::ProcessInfo> processes =
      table(static_cast<std::uint32_t>(state.range(0)), fanOut);
  std::vector<char> buffer(system::kReportBufferSize);
  for (auto _ : state) {
    system::ReportText report(buffer);
    system::appendProcessTree(report, processes);
    benchmark::DoNotOptimize(report.text().size());
  }
}

void BM_TreeWalkFlat(benchmark::State& state) { treeWalk(state, 0); }
void BM_TreeWalkFanOut4(benchmark::State& state) { treeWalk(state, 4); }
BENCHMARK(BM_TreeWalkFlat)->Arg(100)->Arg(1000)->Arg(30000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TreeWalkFanOut4)->Arg(100)->Arg(1000)->Arg(30000)->Unit(benchmark::kMicrosecond);

void BM_RealReport(benchmark::State& state) {
  std::vector<char> buffer(system::kReportBufferSize);
  for (auto _ : state) {
    system::ReportText report(buffer);
    benchmark::DoNotOptimize(system::buildSystemReport(report));
  }
}
BENCHMARK(BM_RealReport)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
