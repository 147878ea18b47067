// Carry-less multiplication folding for the reflected CRC-32, shared by the
// 128-bit (PCLMULQDQ) and 512-bit (VPCLMULQDQ) forms. Only functions marked
// with a target attribute are compiled for those instruction sets; the rest
// of the library stays baseline, and the dispatcher calls them only after
// asking the processor.
//
// The arithmetic. Read the data as one polynomial over GF(2) whose first bit
// (bit 0 of the first byte) carries the highest power. The raw register after
// the data is (R * x^N + M * x^32) mod P, N being the data's length in bits,
// so a starting register R is simply XORed into the first four bytes. A
// 16-byte block loaded little-endian holds the coefficient of x^(127-j) in
// bit j: its low quadword H carries the high powers, block = H * x^64 + L.
//
// Carrying a block forward over D bits of later data means replacing it with
// a value below 128 bits that is congruent to block * x^D modulo P, namely
// H * (x^(64+D) mod P) + L * (x^D mod P). PCLMULQDQ multiplies quadwords in
// this bit order but lands one power too high (bit j of the product stands for
// x^(127-j), while the product's terms reach only x^126), so each constant is
// the residue of one power less: x^(63+D) for H and x^(D-1) for L. Stored as
// x^32 * r(x), with r = x^(e-32) mod P of degree below 32, a constant sits in
// the low 32 bits of its quadword bit-reversed, which is exactly r written as
// a register. So the constants are the register forms of x^(D+31) mod P and
// x^(D-33) mod P; registerOfPower computes them at compile time.
//
// What is left after the folds is a 128-bit value congruent to all the data
// folded so far (with the start register in it). Its 16 bytes, followed by
// the bytes too few to fill a block, give the same register from a zero start
// as the original data gives from R, so the table form finishes the work.
#pragma once

#if defined(__x86_64__)

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "text/crc32.h"
#include "text/crc32_forms.h"

namespace kelpanto::text::folding {

// x^n mod P in register form (bit i holds the coefficient of x^(31-i)).
// Multiplying by x shifts right; the coefficient leaving bit 0 is x^32,
// which P turns back into its lower terms.
constexpr std::uint32_t registerOfPower(unsigned n) {
  std::uint32_t r = 0x80000000u;  // x^0
  for (unsigned i = 0; i < n; ++i) r = r & 1 ? (r >> 1) ^ kCrc32Polynomial : r >> 1;
  return r;
}

// The pair that carries a block forward over `bits` bits of data: the
// constant for the low quadword (high powers) first.
struct Constants {
  long long forHigh;
  long long forLow;
};

constexpr Constants over(unsigned bits) {
  return {registerOfPower(bits + 31), registerOfPower(bits - 33)};
}

#define KELPANTO_CLMUL __attribute__((target("pclmul,sse4.1")))

KELPANTO_CLMUL inline __m128i constants(Constants c) { return _mm_set_epi64x(c.forLow, c.forHigh); }

// block * x^D, reduced below 128 bits (D being the distance `k` was made for).
KELPANTO_CLMUL inline __m128i fold(__m128i block, __m128i k) {
  return _mm_xor_si128(_mm_clmulepi64_si128(block, k, 0x00), _mm_clmulepi64_si128(block, k, 0x11));
}

KELPANTO_CLMUL inline __m128i load(const unsigned char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// The first block with the start register in its first four bytes.
KELPANTO_CLMUL inline __m128i withRegister(__m128i block, std::uint32_t reg) {
  return _mm_xor_si128(block, _mm_cvtsi32_si128(static_cast<int>(reg)));
}

// Four consecutive blocks a, b, c, d as one: a * x^384 + b * x^256 + c * x^128 + d.
KELPANTO_CLMUL inline __m128i joinFour(__m128i a, __m128i b, __m128i c, __m128i d) {
  return _mm_xor_si128(_mm_xor_si128(fold(a, constants(over(384))), fold(b, constants(over(256)))),
                       _mm_xor_si128(fold(c, constants(over(128))), d));
}

// The register after the folded value x and then `size` more bytes.
KELPANTO_CLMUL inline std::uint32_t finish(__m128i x, const unsigned char* data, std::size_t size) {
  const __m128i over128 = constants(over(128));
  for (; size >= 16; data += 16, size -= 16) x = _mm_xor_si128(fold(x, over128), load(data));
  alignas(16) unsigned char rest[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(rest), x);
  return crc32Slicing8(crc32Slicing8(0, rest, sizeof rest), data, size);
}

}  // namespace kelpanto::text::folding

#endif
