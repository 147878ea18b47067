// CRC-32 throughput over 1 MiB: the dispatched form, the byte table it must
// agree with, and zlib's crc32() as the yardstick (same polynomial; zlib
// complements the register at both ends, which costs nothing per byte).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "text/crc32.h"
#include "text/crc32_forms.h"

#ifdef KELPANTO_BENCH_ZLIB
#include <zlib.h>
#endif

namespace {

constexpr std::size_t kSize = 1 << 20;

const std::vector<unsigned char>& data() {
  static const std::vector<unsigned char> bytes = [] {
    std::vector<unsigned char> v(kSize);
    std::mt19937 random(1);
    for (auto& byte : v) byte = static_cast<unsigned char>(random());
    return v;
  }();
  return bytes;
}

template <std::uint32_t (*Update)(std::uint32_t, const unsigned char*, std::size_t)>
void crc(benchmark::State& state) {
  const auto& bytes = data();
  for (auto _ : state) {
    benchmark::DoNotOptimize(Update(kelpanto::text::kCrc32Start, bytes.data(), bytes.size()));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSize);
}

BENCHMARK(crc<kelpanto::text::crc32Update>)->Name("crc32Update/1MiB");
BENCHMARK(crc<kelpanto::text::crc32Slicing8>)->Name("crc32Slicing8/1MiB");
BENCHMARK(crc<kelpanto::text::crc32Reference>)->Name("crc32Reference/1MiB");

#ifdef KELPANTO_BENCH_ZLIB
void zlibCrc(benchmark::State& state) {
  const auto& bytes = data();
  for (auto _ : state) {
    benchmark::DoNotOptimize(crc32(0, bytes.data(), static_cast<uInt>(bytes.size())));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kSize);
}
BENCHMARK(zlibCrc)->Name("zlib_crc32/1MiB");
#endif

// The same values, or the comparison means nothing.
[[maybe_unused]] const bool kAgrees = [] {
  const auto& bytes = data();
  std::uint32_t ours =
      kelpanto::text::crc32Update(kelpanto::text::kCrc32Start, bytes.data(), kSize);
  if (ours != kelpanto::text::crc32Reference(kelpanto::text::kCrc32Start, bytes.data(), kSize))
    std::abort();
#ifdef KELPANTO_BENCH_ZLIB
  if ((ours ^ 0xFFFFFFFFu) != crc32(0, bytes.data(), static_cast<uInt>(kSize))) std::abort();
#endif
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
