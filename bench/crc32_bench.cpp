// KELCRC32 of a 1 MiB string against its floors, timed in one run with the
// rounds interleaved at random: zlib's crc32() over the same bytes with the
// length given (same polynomial; zlib complements the register at both ends,
// which costs nothing per byte), and the four-lane PCLMULQDQ fold with the
// length given. KELCRC32 runs once through the widest form the processor
// has and once forced through the four-lane form, as a processor with
// PCLMULQDQ but no VPCLMULQDQ would run it.
//
// Prints each row's median, min and max over the repetitions (at least 5;
// 9 unless --benchmark_repetitions says otherwise) and the goals' ratios:
// the ratio of the medians, and min and max of the ratios of the rounds
// paired by repetition number.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "kelpanto.h"
#include "text/crc32.h"
#include "text/crc32_forms.h"

#ifdef KELPANTO_BENCH_ZLIB
#include <zlib.h>
#endif

namespace {

using kelpanto::text::Crc32Form;

constexpr std::size_t kSize = 1 << 20;

// kSize random bytes, none of them NUL, and the NUL after them.
const std::vector<char>& text() {
  static const std::vector<char> bytes = [] {
    std::vector<char> v(kSize + 1);
    std::mt19937 random(1);
    for (std::size_t i = 0; i < kSize; ++i) v[i] = static_cast<char>(random() % 255 + 1);
    v[kSize] = 0;
    return v;
  }();
  return bytes;
}

const unsigned char* textBytes() { return reinterpret_cast<const unsigned char*>(text().data()); }

void finish(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSize);
}

void kelcrc32Through(benchmark::State& state, Crc32Form form) {
  if (!kelpanto::text::crc32UseForm(form)) {
    state.SkipWithError("this processor cannot run that form");
    return;
  }
  const char* string = text().data();
  for (auto _ : state) benchmark::DoNotOptimize(KELCRC32(string));
  kelpanto::text::crc32UseForm(kelpanto::text::crc32WidestForm());
  finish(state);
}

void kelcrc32Widest(benchmark::State& state) {
  kelcrc32Through(state, kelpanto::text::crc32WidestForm());
}
void kelcrc32Forced4x128(benchmark::State& state) {
  kelcrc32Through(state, Crc32Form::kClmul4x128);
}

#if defined(__x86_64__)
template <std::uint32_t (*Fold)(std::uint32_t, const unsigned char*, std::size_t), bool (*Usable)()>
void foldWithLength(benchmark::State& state) {
  if (!Usable()) {
    state.SkipWithError("this processor cannot run that form");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(Fold(kelpanto::text::kCrc32Start, textBytes(), kSize));
  }
  finish(state);
}
#endif

#ifdef KELPANTO_BENCH_ZLIB
void zlibWithLength(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(crc32(0, textBytes(), static_cast<uInt>(kSize)));
  }
  finish(state);
}
#endif

double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double maximum(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

benchmark::internal::Benchmark* withRange(benchmark::internal::Benchmark* b) {
  return b->ComputeStatistics("min", minimum)->ComputeStatistics("max", maximum);
}

// Shows the aggregates (and any row this processor cannot run) and keeps every round's time per
// iteration, keyed by row and repetition number, for the ratios.
class RoundKeeper : public benchmark::ConsoleReporter {
 public:
  RoundKeeper() : ConsoleReporter(OO_Tabular) {}

  std::map<std::string, std::map<std::int64_t, double>> rounds;

  void ReportRuns(const std::vector<Run>& report) override {
    std::vector<Run> shown;
    for (const Run& run : report) {
      if (run.run_type == Run::RT_Aggregate || run.error_occurred) {
        shown.push_back(run);
      } else if (run.iterations > 0) {
        rounds[run.run_name.str()][run.repetition_index] =
            run.real_accumulated_time / static_cast<double>(run.iterations);
      }
    }
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
  }

  std::vector<double> timesOf(const std::string& row) const {
    std::vector<double> times;
    if (auto it = rounds.find(row); it != rounds.end())
      for (const auto& [repetition, seconds] : it->second) times.push_back(seconds);
    return times;
  }

  void printRow(const std::string& row) const {
    const std::vector<double> t = timesOf(row);
    if (t.empty()) return;
    std::printf("%-28s median %8.1f us  min %8.1f  max %8.1f  (%zu rounds)\n", row.c_str(),
                median(t) * 1e6, minimum(t) * 1e6, maximum(t) * 1e6, t.size());
  }

  // numerator / denominator: ratio of the medians, then the range of the
  // ratios of rounds with the same repetition number.
  void printRatio(const char* label, const std::string& numerator, const std::string& denominator,
                  const char* goal) const {
    auto a = rounds.find(numerator), b = rounds.find(denominator);
    if (a == rounds.end() || b == rounds.end()) {
      std::printf("%s: not measured here\n", label);
      return;
    }
    std::vector<double> paired;
    for (const auto& [repetition, seconds] : a->second) {
      if (auto other = b->second.find(repetition); other != b->second.end())
        paired.push_back(seconds / other->second);
    }
    std::printf("%s: %.2fx (medians; paired rounds %.2f-%.2f)  goal %s\n", label,
                median(timesOf(numerator)) / median(timesOf(denominator)), minimum(paired),
                maximum(paired), goal);
  }
};

}  // namespace

int main(int argc, char** argv) {
  // The same values, or the comparison means nothing.
  const std::uint32_t expected =
      kelpanto::text::crc32Reference(kelpanto::text::kCrc32Start, textBytes(), kSize);
  if (KELCRC32(text().data()) != expected) std::abort();
#ifdef KELPANTO_BENCH_ZLIB
  if ((expected ^ 0xFFFFFFFFu) != crc32(0, textBytes(), static_cast<uInt>(kSize))) std::abort();
#endif

  withRange(benchmark::RegisterBenchmark("KELCRC32/widest", kelcrc32Widest));
  withRange(benchmark::RegisterBenchmark("KELCRC32/forced_4x128", kelcrc32Forced4x128));
#if defined(__x86_64__)
  withRange(benchmark::RegisterBenchmark(
      "fold_4x128_length",
      foldWithLength<kelpanto::text::crc32Clmul, kelpanto::text::crc32ClmulUsable>));
  withRange(benchmark::RegisterBenchmark(
      "fold_4x512_length",
      foldWithLength<kelpanto::text::crc32Vpclmul, kelpanto::text::crc32VpclmulUsable>));
#endif
#ifdef KELPANTO_BENCH_ZLIB
  withRange(benchmark::RegisterBenchmark("zlib_crc32_length", zlibWithLength));
#endif

  // Interleaved rounds and enough of them, unless the command line says
  // otherwise.
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=9";
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  std::string minTime = "--benchmark_min_time=0.2";
  auto given = [&](const char* flag) {
    return std::any_of(args.begin() + 1, args.end(), [&](const char* arg) {
      return std::strncmp(arg, flag, std::strlen(flag)) == 0;
    });
  };
  if (!given("--benchmark_repetitions")) args.push_back(repetitions.data());
  if (!given("--benchmark_enable_random_interleaving")) args.push_back(interleave.data());
  if (!given("--benchmark_min_time")) args.push_back(minTime.data());
  int count = static_cast<int>(args.size());
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

  RoundKeeper keeper;
  benchmark::RunSpecifiedBenchmarks(&keeper);
  benchmark::Shutdown();

  std::printf("\nPer call over 1 MiB:\n");
  for (const char* row : {"KELCRC32/widest", "KELCRC32/forced_4x128", "fold_4x128_length",
                          "fold_4x512_length", "zlib_crc32_length"})
    keeper.printRow(row);
  std::printf("\n");
  if (kelpanto::text::crc32FormUsable(Crc32Form::kVpclmul4x512)) {
    keeper.printRatio("zlib crc32 / KELCRC32 (VPCLMULQDQ)", "zlib_crc32_length", "KELCRC32/widest",
                      ">= 4");
  } else {
    std::printf("zlib crc32 / KELCRC32: no VPCLMULQDQ here, the 4x goal does not apply\n");
  }
  keeper.printRatio("KELCRC32 forced 4x128 / 4x128 fold with length", "KELCRC32/forced_4x128",
                    "fold_4x128_length", "<= 1.1");
  keeper.printRatio("KELCRC32 widest / widest fold with length", "KELCRC32/widest",
                    "fold_4x512_length", "(for information)");
  return 0;
}
