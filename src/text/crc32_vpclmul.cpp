// Four 512-bit lanes folded with VPCLMULQDQ (AVX-512): 256 bytes a round,
// each lane sixteen bytes wide four times over, so one instruction does the
// work of four 128-bit folds. Short data and the last partial round go
// through the 128-bit fold, which this instruction set includes.
#if defined(__x86_64__)

#include "text/crc32_fold.h"
#include "text/crc32_scan.h"

namespace kelpanto::text {

using namespace folding;

namespace {

#define KELPANTO_VPCLMUL \
  __attribute__((target("avx512f,avx512bw,avx512vl,vpclmulqdq,pclmul,sse4.1")))

constexpr std::size_t kRoundBytes = 256;

struct Round {
  __m512i a, b, c, d;
};

KELPANTO_VPCLMUL inline Round loadRound(const unsigned char* p) {
  return {_mm512_loadu_si512(p), _mm512_loadu_si512(p + 64), _mm512_loadu_si512(p + 128),
          _mm512_loadu_si512(p + 192)};
}

// A round at a 256-byte boundary, which may run past the NUL: loaded with
// the intrinsics themselves, which are always inlined and so never checked
// by the address sanitizer inside a function that opts out of it.
KELPANTO_VPCLMUL KELPANTO_READS_PAST_NUL inline Round loadAlignedRound(const unsigned char* p) {
  return {_mm512_load_si512(p), _mm512_load_si512(p + 64), _mm512_load_si512(p + 128),
          _mm512_load_si512(p + 192)};
}

// The same pair in each 128-bit lane.
KELPANTO_VPCLMUL inline __m512i wideConstants(Constants c) {
  return _mm512_set_epi64(c.forLow, c.forHigh, c.forLow, c.forHigh, c.forLow, c.forHigh, c.forLow,
                          c.forHigh);
}

// Each 128-bit lane of x carried forward over the distance of k, plus next.
KELPANTO_VPCLMUL inline __m512i foldInto(__m512i x, __m512i k, __m512i next) {
  // 0x96: the XOR of all three operands.
  return _mm512_ternarylogic_epi64(_mm512_clmulepi64_epi128(x, k, 0x00),
                                   _mm512_clmulepi64_epi128(x, k, 0x11), next, 0x96);
}

KELPANTO_VPCLMUL inline void foldRound(Round& lanes, const Round& next) {
  const __m512i over2048 = wideConstants(over(2048));
  lanes.a = foldInto(lanes.a, over2048, next.a);
  lanes.b = foldInto(lanes.b, over2048, next.b);
  lanes.c = foldInto(lanes.c, over2048, next.c);
  lanes.d = foldInto(lanes.d, over2048, next.d);
}

KELPANTO_VPCLMUL inline bool holdsNul(const Round& r) {
  const __m512i least = _mm512_min_epu8(_mm512_min_epu8(r.a, r.b), _mm512_min_epu8(r.c, r.d));
  return _mm512_testn_epi8_mask(least, least) != 0;
}

// The four lanes (256 consecutive bytes) as one 128-bit value.
KELPANTO_VPCLMUL inline __m128i joinRound(const Round& lanes) {
  const __m512i over512 = wideConstants(over(512));
  __m512i x = foldInto(lanes.a, over512, lanes.b);
  x = foldInto(x, over512, lanes.c);
  x = foldInto(x, over512, lanes.d);
  alignas(64) __m128i parts[4];
  _mm512_store_si512(parts, x);
  return joinFour(parts[0], parts[1], parts[2], parts[3]);
}

KELPANTO_VPCLMUL inline __m512i withRegister(__m512i block, std::uint32_t reg) {
  return _mm512_xor_si512(block, _mm512_zextsi128_si512(_mm_cvtsi32_si128(static_cast<int>(reg))));
}

}  // namespace

KELPANTO_VPCLMUL std::uint32_t crc32Vpclmul(std::uint32_t reg, const unsigned char* data,
                                            std::size_t size) {
  if (size < kRoundBytes) return crc32Clmul(reg, data, size);
  Round lanes = loadRound(data);
  lanes.a = withRegister(lanes.a, reg);
  for (data += kRoundBytes, size -= kRoundBytes; size >= kRoundBytes;
       data += kRoundBytes, size -= kRoundBytes)
    foldRound(lanes, loadRound(data));
  return finish(joinRound(lanes), data, size);
}

// Up to a 256-byte boundary by the 128-bit fold, then whole aligned rounds:
// 256 divides the page size, so the round that holds the NUL lies within the
// NUL's page and is readable to its end. That round is finished by length.
KELPANTO_VPCLMUL KELPANTO_READS_PAST_NUL std::uint32_t crc32VpclmulString(std::uint32_t reg,
                                                                          const char* text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  const Lead lead = leadUpTo(p, kRoundBytes);
  reg = crc32Clmul(reg, p, lead.size);
  if (lead.endsAtNul) return reg;
  p += lead.size;

  Round lanes = loadAlignedRound(p);
  if (holdsNul(lanes)) return crc32Clmul(reg, p, nulIn(p));
  lanes.a = withRegister(lanes.a, reg);
  for (p += kRoundBytes;; p += kRoundBytes) {
    const Round next = loadAlignedRound(p);
    if (holdsNul(next)) break;
    foldRound(lanes, next);
  }
  return finish(joinRound(lanes), p, nulIn(p));
}

bool crc32VpclmulUsable() {
  __builtin_cpu_init();
  return crc32ClmulUsable() && __builtin_cpu_supports("avx512f") &&
         __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vl") &&
         __builtin_cpu_supports("vpclmulqdq");
}

}  // namespace kelpanto::text

#endif
