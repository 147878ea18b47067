// The wildcard matchers where a literal run almost matches at every string
// position: "*" and 20,000 "a" and a "b" against 1 MiB of "a" (no match),
// which took 10.9 s when each position was tried in turn. Beside it, the
// floor of any matcher: one pass over the string and the pattern to find
// their ends (strlen of both). And the everyday case, "*.pkt" against a
// packet's name, to show that short runs cost what they did.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "kelpanto.h"
#include "paired_runs.h"

namespace {

const std::string& longPattern() {
  static const std::string p = "*" + std::string(20000, 'a') + "b";
  return p;
}
const std::string& longString() {
  static const std::string s(1 << 20, 'a');
  return s;
}

struct Matcher {
  const char* name;
  int32_t (*function)(const char*, const char*);
};
constexpr Matcher kMatchers[] = {{"KELWILDCARD", KELWILDCARD},
                                 {"KELWILDCARDI", KELWILDCARDI},
                                 {"KELWILDCARDQ", KELWILDCARDQ},
                                 {"KELWILDCARDQI", KELWILDCARDQI}};

std::vector<kelbench::Pair> registerAll() {
  std::vector<kelbench::Pair> pairs;
  benchmark::RegisterBenchmark("long run/floor: strlen of both", [](benchmark::State& state) {
    for (auto _ : state) {
      benchmark::DoNotOptimize(std::strlen(longPattern().c_str()) +
                               std::strlen(longString().c_str()));
    }
  })->Unit(benchmark::kMicrosecond);
  for (const Matcher& m : kMatchers) {
    std::string name = std::string("long run/") + m.name;
    benchmark::RegisterBenchmark(name.c_str(), [m](benchmark::State& state) {
      for (auto _ : state) {
        if (m.function(longPattern().c_str(), longString().c_str()) != 0)
          state.SkipWithError("matched");
      }
    })->Unit(benchmark::kMicrosecond);
    pairs.push_back({name, "long run/floor: strlen of both", 0});
    std::string everyday = std::string("*.pkt/") + m.name;
    benchmark::RegisterBenchmark(everyday.c_str(), [m](benchmark::State& state) {
      for (auto _ : state) benchmark::DoNotOptimize(m.function("*.pkt", "0000fffe.pkt"));
    });
  }
  return pairs;
}

}  // namespace

int main(int argc, char** argv) { return kelbench::runPaired(argc, argv, registerAll(), 5); }
