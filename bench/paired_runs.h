// One main() for the benchmarks that hold the library against a floor: the
// benchmarks run in random interleaving, several repetitions each, so that a
// slow moment of the shared machine hits both sides alike; the summary gives
// every benchmark's median with the min and max over its repetitions, and
// for each pair the ratio of the medians with the range of the ratios of the
// repetitions taken in step (repetition k of one against repetition k of the
// other). Never the best round.
//
//   PAIRED_BENCHMARK_MAIN({{"KELMSGINFO", "floor: open+read+close", 1.05}})
//
// Command-line flags of Google Benchmark still work; the defaults here are
// --benchmark_repetitions=9 (or what the program chooses) and
// --benchmark_enable_random_interleaving=true, and a --benchmark_filter that leaves out one side of
// a pair drops the pair.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace kelbench {

struct Pair {
  std::string subject;  // the library's benchmark, by name
  std::string floor;    // the floor it is held against
  double goal;          // the ratio subject / floor to stay within; 0 for none
};

namespace detail {

inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Keeps the time per iteration of every repetition, by benchmark name, and
// prints nothing per run: the summary says it all.
class Collector : public benchmark::ConsoleReporter {
 public:
  explicit Collector(std::vector<Pair> pairs) : pairs_(std::move(pairs)) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration) continue;
      std::string name = run.run_name.function_name;
      if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
      if (run.error_occurred) {
        errors_[name] = run.error_message;
        continue;
      }
      if (times_.find(name) == times_.end()) order_.push_back(name);
      times_[name].push_back(run.GetAdjustedRealTime() * toNanoseconds(run.time_unit));
      for (const auto& [counter, value] : run.counters)
        if (counter != "bytes_per_second" && counter != "items_per_second")
          counters_[counter][name].push_back(value);
    }
  }

  void Finalize() override {
    std::FILE* out = stdout;
    std::sort(order_.begin(), order_.end());
    int width = 32;
    for (const std::string& name : order_) width = std::max(width, static_cast<int>(name.size()));
    std::fprintf(out, "\n%-*s %12s %12s %12s %4s\n", width, "real time per call", "median", "min",
                 "max", "n");
    for (const std::string& name : order_) {
      const std::vector<double>& t = times_[name];
      std::fprintf(out, "%-*s %12s %12s %12s %4zu\n", width, name.c_str(), text(median(t)).c_str(),
                   text(*std::min_element(t.begin(), t.end())).c_str(),
                   text(*std::max_element(t.begin(), t.end())).c_str(), t.size());
    }
    for (const auto& [counter, byName] : counters_) {
      std::fprintf(out, "\n%-*s %12s %12s %12s\n", width, counter.c_str(), "median", "min", "max");
      for (const auto& [name, values] : byName)
        std::fprintf(out, "%-*s %12.0f %12.0f %12.0f\n", width, name.c_str(), median(values),
                     *std::min_element(values.begin(), values.end()),
                     *std::max_element(values.begin(), values.end()));
    }
    for (const auto& [name, message] : errors_)
      std::fprintf(out, "%-*s FAILED: %s\n", width, name.c_str(), message.c_str());
    bool header = false;
    for (const Pair& pair : pairs_) {
      auto a = times_.find(pair.subject), b = times_.find(pair.floor);
      if (a == times_.end() || b == times_.end()) continue;
      if (!header) {
        std::fprintf(out, "\n%-*s %8s %8s %8s %6s\n", width, "ratio: library / floor", "median",
                     "min", "max", "goal");
        header = true;
      }
      std::vector<double> ratios;
      for (std::size_t k = 0; k < std::min(a->second.size(), b->second.size()); ++k)
        ratios.push_back(a->second[k] / b->second[k]);
      double ratio = median(a->second) / median(b->second);
      // The floor's name after the part both names share.
      std::size_t common = 0;
      while (common < pair.subject.size() && common < pair.floor.size() &&
             pair.subject[common] == pair.floor[common])
        ++common;
      while (common > 0 && pair.floor[common - 1] != '/') --common;
      std::string label = pair.subject + " / " + pair.floor.substr(common);
      width = std::max(width, static_cast<int>(label.size()));
      char goal[16] = "-";
      if (pair.goal > 0) std::snprintf(goal, sizeof goal, "%.2f", pair.goal);
      std::fprintf(out, "%-*s %8.3f %8.3f %8.3f %6s%s\n", width, label.c_str(), ratio,
                   *std::min_element(ratios.begin(), ratios.end()),
                   *std::max_element(ratios.begin(), ratios.end()), goal,
                   pair.goal <= 0 || ratio <= pair.goal ? "" : "  (above the goal)");
    }
    std::fflush(out);
  }

 private:
  static double toNanoseconds(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kSecond:
        return 1e9;
      case benchmark::kMillisecond:
        return 1e6;
      case benchmark::kMicrosecond:
        return 1e3;
      default:
        return 1;
    }
  }

  static std::string text(double ns) {
    char buffer[32];
    if (ns >= 1e7)
      std::snprintf(buffer, sizeof buffer, "%.1f ms", ns / 1e6);
    else if (ns >= 1e4)
      std::snprintf(buffer, sizeof buffer, "%.1f us", ns / 1e3);
    else
      std::snprintf(buffer, sizeof buffer, "%.0f ns", ns);
    return buffer;
  }

  std::vector<Pair> pairs_;
  std::vector<std::string> order_;
  std::map<std::string, std::vector<double>> times_;
  std::map<std::string, std::string> errors_;
  std::map<std::string, std::map<std::string, std::vector<double>>> counters_;
};

}  // namespace detail

// Runs the registered benchmarks and prints the summary; flags the caller
// gives come after the defaults, so they win.
inline int runPaired(int argc, char** argv, std::vector<Pair> pairs, int repetitions = 9) {
  std::vector<char*> args;
  args.push_back(argv[0]);
  std::string repeat = "--benchmark_repetitions=" + std::to_string(repetitions);
  static char interleave[] = "--benchmark_enable_random_interleaving=true";
  args.push_back(repeat.data());
  args.push_back(interleave);
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 2;
  detail::Collector collector(std::move(pairs));
  benchmark::RunSpecifiedBenchmarks(&collector);
  benchmark::Shutdown();
  return 0;
}

}  // namespace kelbench

#define PAIRED_BENCHMARK_MAIN(...)                                                   \
  int main(int argc, char** argv) {                                                  \
    return kelbench::runPaired(argc, argv, std::vector<kelbench::Pair> __VA_ARGS__); \
  }
