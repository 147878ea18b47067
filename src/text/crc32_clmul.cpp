// Four 128-bit lanes folded with PCLMULQDQ: 64 bytes a round, four blocks in
// flight so that the multiplier's latency is hidden.
#if defined(__x86_64__)

#include "text/crc32_fold.h"
#include "text/crc32_scan.h"

namespace kelpanto::text {

using namespace folding;

namespace {

// One round's 64 bytes, loaded from wherever they are.
struct Round {
  __m128i a, b, c, d;
};

KELPANTO_CLMUL inline Round loadRound(const unsigned char* p) {
  return {load(p), load(p + 16), load(p + 32), load(p + 48)};
}

// A round at a 64-byte boundary, which may run past the NUL: loaded with the
// intrinsics themselves, which are always inlined and so never checked by
// the address sanitizer inside a function that opts out of it.
KELPANTO_CLMUL KELPANTO_READS_PAST_NUL inline Round loadAlignedRound(const unsigned char* p) {
  const auto* v = reinterpret_cast<const __m128i*>(p);
  return {_mm_load_si128(v), _mm_load_si128(v + 1), _mm_load_si128(v + 2), _mm_load_si128(v + 3)};
}

KELPANTO_CLMUL inline void foldRound(Round& lanes, const Round& next) {
  const __m128i over512 = constants(over(512));
  lanes.a = _mm_xor_si128(fold(lanes.a, over512), next.a);
  lanes.b = _mm_xor_si128(fold(lanes.b, over512), next.b);
  lanes.c = _mm_xor_si128(fold(lanes.c, over512), next.c);
  lanes.d = _mm_xor_si128(fold(lanes.d, over512), next.d);
}

KELPANTO_CLMUL inline bool holdsNul(const Round& r) {
  const __m128i least = _mm_min_epu8(_mm_min_epu8(r.a, r.b), _mm_min_epu8(r.c, r.d));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(least, _mm_setzero_si128())) != 0;
}

}  // namespace

KELPANTO_CLMUL std::uint32_t crc32Clmul(std::uint32_t reg, const unsigned char* data,
                                        std::size_t size) {
  if (size < 64) return crc32Slicing8(reg, data, size);
  Round lanes = loadRound(data);
  lanes.a = withRegister(lanes.a, reg);
  for (data += 64, size -= 64; size >= 64; data += 64, size -= 64)
    foldRound(lanes, loadRound(data));
  return finish(joinFour(lanes.a, lanes.b, lanes.c, lanes.d), data, size);
}

// Up to a 64-byte boundary by the table, then whole aligned rounds: an
// aligned round lies within one page, so the round that holds the NUL is
// readable to its end. That round is then finished by length.
KELPANTO_CLMUL KELPANTO_READS_PAST_NUL std::uint32_t crc32ClmulString(std::uint32_t reg,
                                                                      const char* text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const Lead lead = leadUpTo(p, 64);
  reg = crc32Slicing8(reg, p, lead.size);
  if (lead.endsAtNul) return reg;
  p += lead.size;

  Round lanes = loadAlignedRound(p);
  if (holdsNul(lanes)) return crc32Slicing8(reg, p, nulIn(p));
  lanes.a = withRegister(lanes.a, reg);
  for (p += 64;; p += 64) {
    const Round next = loadAlignedRound(p);
    if (holdsNul(next)) break;
    foldRound(lanes, next);
  }
  return finish(joinFour(lanes.a, lanes.b, lanes.c, lanes.d), p, nulIn(p));
}

bool crc32ClmulUsable() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
}

}  // namespace kelpanto::text

#endif
