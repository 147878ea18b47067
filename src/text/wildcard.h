// Wildcard matching in a single forward pass: the text after a star is taken
// at its first occurrence in the rest of the string and never reconsidered,
// so "*.txt" does not match "a.txt.txt". Scripts rely on these answers.
// The time grows with the pattern's and the string's lengths added, not
// multiplied: each literal run is found in one pass over the rest of the
// string, and the string is never gone back over.
#pragma once

namespace kelpanto::text {

enum class WildcardStatus { noMatch = 0, match = 1, noMemory = 2 };

struct WildcardRules {
  bool questionMark;  // "?" stands for exactly one character
  bool ignoreCase;    // a to z compare equal to A to Z
};

WildcardStatus wildcardMatch(const char* pattern, const char* string, WildcardRules rules);

}  // namespace kelpanto::text
