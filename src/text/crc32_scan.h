// Finding the NUL with aligned 16-byte loads (SSE2, which every x86-64 has).
// An aligned load never crosses a page boundary, so it reads nothing from a
// page the string does not reach into.
#pragma once

#if defined(__x86_64__)

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "text/crc32_forms.h"

namespace kelpanto::text {

// The NUL bits of the aligned 16 bytes at p, bit j for byte j.
KELPANTO_READS_PAST_NUL inline unsigned nulBits16(const unsigned char* p) {
  __m128i v = _mm_load_si128(reinterpret_cast<const __m128i*>(p));
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())));
}

struct Lead {
  std::size_t size;  // bytes before the NUL or the boundary
  bool endsAtNul;    // true: the NUL ends them; false: the boundary does
};

// The bytes from p up to its NUL or up to the next multiple of `align` (a
// power of two, at least 16), whichever comes first.
KELPANTO_READS_PAST_NUL inline Lead leadUpTo(const unsigned char* p, std::size_t align) {
  const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(p);
  const std::size_t size = (0 - at) & (align - 1);
  if (size == 0) return {0, false};
  // Bit j of `bits` stands for byte p + offset + j.
  std::size_t offset = 0;
  unsigned bits = nulBits16(p - at % 16) >> (at % 16);
  std::size_t next = 16 - at % 16;
  for (;;) {
    if (bits != 0) {
      const std::size_t nul = offset + static_cast<std::size_t>(__builtin_ctz(bits));
      return nul < size ? Lead{nul, true} : Lead{size, false};
    }
    if (next >= size) return {size, false};
    offset = next;
    bits = nulBits16(p + next);
    next += 16;
  }
}

// Where the NUL is in an aligned block known to hold one.
KELPANTO_READS_PAST_NUL inline std::size_t nulIn(const unsigned char* block) {
  for (std::size_t at = 0;; at += 16) {
    if (unsigned bits = nulBits16(block + at))
      return at + static_cast<std::size_t>(__builtin_ctz(bits));
  }
}

}  // namespace kelpanto::text

#endif
