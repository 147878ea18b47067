// The four matchers against a simple recursive statement of the single-pass
// rule: the text after a star is taken at its first occurrence in the rest
// of the string and never reconsidered; "*?" eats one character and stays a
// star; in the Q matchers "?" is one character and ends a literal run.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "kelpanto.h"

namespace {

char fold(char c, bool ignoreCase) { return ignoreCase && c >= 'a' && c <= 'z' ? c - 32 : c; }

bool reference(const std::string& p, std::size_t pi, const std::string& s, std::size_t si, bool q,
               bool ignoreCase) {
  if (pi == p.size()) return si == s.size();
  char c = p[pi];
  if (c != '*') {
    if (si == s.size()) return false;
    if (!(q && c == '?') && fold(c, ignoreCase) != fold(s[si], ignoreCase)) return false;
    return reference(p, pi + 1, s, si + 1, q, ignoreCase);
  }
  if (pi + 1 == p.size()) return true;
  char d = p[pi + 1];
  if (d == '*') return reference(p, pi + 1, s, si, q, ignoreCase);
  if (q && d == '?') {
    if (si == s.size()) return false;
    // The star moves past the question mark, which took one character.
    std::string rest = "*" + p.substr(pi + 2);
    return reference(rest, 0, s, si + 1, q, ignoreCase);
  }
  std::size_t end = pi + 1;
  while (end < p.size() && p[end] != '*' && !(q && p[end] == '?')) ++end;
  std::size_t runLength = end - (pi + 1);
  for (std::size_t at = si; at + runLength <= s.size(); ++at) {
    bool same = true;
    for (std::size_t k = 0; k < runLength && same; ++k)
      same = fold(p[pi + 1 + k], ignoreCase) == fold(s[at + k], ignoreCase);
    if (same) return reference(p, end, s, at + runLength, q, ignoreCase);  // first one, final
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;  // the reference recurses once per pattern character
  FuzzedDataProvider input(data, size);
  std::string pattern = input.ConsumeRandomLengthString(2048);
  std::string string = input.ConsumeRemainingBytesAsString();
  pattern = pattern.substr(0, pattern.find('\0'));
  string = string.substr(0, string.find('\0'));

  struct Matcher {
    int32_t (*function)(const char*, const char*);
    bool q, ignoreCase;
  };
  const Matcher matchers[] = {{KELWILDCARD, false, false},
                              {KELWILDCARDI, false, true},
                              {KELWILDCARDQ, true, false},
                              {KELWILDCARDQI, true, true}};
  for (const Matcher& m : matchers) {
    int32_t got = m.function(pattern.c_str(), string.c_str());
    bool expected = reference(pattern, 0, string, 0, m.q, m.ignoreCase);
    kelpanto::fuzz::check(got == (expected ? 1 : 0), "matcher differs",
                          pattern + " | " + string + " q=" + std::to_string(m.q) +
                              " i=" + std::to_string(m.ignoreCase));
  }
  kelpanto::fuzz::check(KELWILDCARD(nullptr, string.c_str()) == 0, "null pattern");
  kelpanto::fuzz::check(KELWILDCARDQI(pattern.c_str(), nullptr) == 0, "null string");
  return 0;
}
