// What every REXX handler shares: the code for an incorrect call, the result
// string, and setting stem variables in the caller's pool.
#pragma once

#include <span>
#include <string_view>

#include "platform/rexx_saa.h"

namespace kelpanto::rexx {

// The interpreter reports this as "Incorrect call to routine".
inline constexpr unsigned long kIncorrectCall = 40;
// No memory for a result that needs more than the supplied buffer.
inline constexpr unsigned long kNoMemory = 5;

// The argument's text up to its first NUL; null when the script omitted it.
inline const char* argumentText(const RXSTRING* argv, unsigned long index) {
  return argv[index].strptr;
}

// Puts text into the result. A text that does not fit the buffer the
// interpreter supplied goes into memory from the interpreter (or, with no
// interpreter in the process, from malloc), which the caller then owns.
// Returns 0, or kNoMemory when no such memory could be had.
unsigned long setResult(RXSTRING* result, std::string_view text);

// A result without a value: the pointer null, the length as it was.
void setNullResult(RXSTRING* result);

// Sets stem.TAIL to the matching value for every tail, in one variable-pool
// request whose blocks follow the tails' order. False when a variable was
// not set: the pool refused the name (a stem such as 'a b' or '1abc' makes
// no variable name), had no memory, or there is no pool; the handler then
// answers its failure word, for the script would find nothing set.
[[nodiscard]] bool setStemVariables(std::string_view stem, std::span<const char* const> tails,
                                    std::span<const std::string_view> values);

}  // namespace kelpanto::rexx
