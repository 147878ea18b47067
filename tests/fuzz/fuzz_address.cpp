// The address parsers against their rules written out once more. The
// lenient one: white space, then digits ":" digits "/" digits and optionally
// "." digits, three or four runs read, each number modulo 65536. Runs longer
// than 39 digits are where the two may part (the rule leaves them open), so
// they are compared only for shape there. The whole reading (parseWhole):
// the same runs, each at most 65535, optionally "@" and a domain name, and
// nothing after them but blanks.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "msgbase/ftn_address.h"

namespace {

struct Expected {
  std::uint16_t numbers[4] = {};
  bool longRun = false;
};

Expected reference(const std::string& text) {
  Expected e;
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  const char separators[] = {':', '/', '.'};
  std::uint16_t values[4] = {};
  int runs = 0;
  for (; runs < 4; ++runs) {
    if (runs > 0) {
      if (i >= text.size() || text[i] != separators[runs - 1]) break;
      ++i;
    }
    std::size_t start = i;
    unsigned value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      value = (value * 10 + static_cast<unsigned>(text[i] - '0')) % 65536;
      ++i;
    }
    if (i == start) break;
    if (i - start > 39) e.longRun = true;
    values[runs] = static_cast<std::uint16_t>(value);
  }
  if (runs >= 3)
    for (int k = 0; k < 4; ++k) e.numbers[k] = k < runs ? values[k] : 0;
  return e;
}

// The whole reading, written out once more: white space, three or four
// runs with their separators, each at most 65535, a zone other than 0, an
// optional "@" and 1 to 32 of letters, digits, '-', '_' and '.' up to a
// blank or the end, and nothing after them but white space.
kelpanto::msgbase::FtnAddress::Reading wholeReference(const std::string& text,
                                                      std::uint32_t (&numbers)[4],
                                                      std::string* domain) {
  using Reading = kelpanto::msgbase::FtnAddress::Reading;
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  std::size_t i = 0;
  while (i < text.size() && space(text[i])) ++i;
  if (i == text.size()) return Reading::absent;
  const char separators[] = {':', '/', '.'};
  bool large = false;
  int runs = 0;
  for (; runs < 4; ++runs) {
    std::size_t at = i;
    if (runs > 0) {
      if (at >= text.size() || text[at] != separators[runs - 1]) break;
      ++at;
    }
    if (at >= text.size() || text[at] < '0' || text[at] > '9') break;
    std::uint64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
      value = value * 10 + static_cast<unsigned>(text[at] - '0');
      if (value > 65535) {
        large = true;
        value = 65536;
      }
    }
    numbers[runs] = static_cast<std::uint32_t>(value);
    i = at;
  }
  if (runs < 3) return Reading::notAnAddress;
  if (i < text.size() && text[i] == '@') {
    std::size_t start = ++i;
    while (i < text.size() && !space(text[i])) {
      char c = text[i];
      bool named = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                   c == '-' || c == '_' || c == '.';
      if (!named) return Reading::badDomain;
      ++i;
    }
    if (i == start || i - start > 32) return Reading::badDomain;
    *domain = text.substr(start, i - start);
  }
  while (i < text.size() && space(text[i])) ++i;
  if (i != text.size()) return Reading::trailingText;
  if (large) return Reading::numberTooLarge;
  if (numbers[0] == 0) return Reading::zoneZero;
  return Reading::ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using kelpanto::fuzz::check;
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, text.find('\0'));  // the parser sees a C string

  kelpanto::msgbase::FtnAddress address;
  address.parse(text.c_str());
  Expected expected = reference(text);
  const std::uint16_t got[4] = {address.zone, address.net, address.node, address.point};
  if (!expected.longRun)
    for (int k = 0; k < 4; ++k) check(got[k] == expected.numbers[k], "address numbers", text);

  // The text form is at most 23 characters, its view and its C string agree,
  // and it reads back as the same address (a zero address reads as zero:
  // "0:0/0" has three runs).
  kelpanto::msgbase::FtnAddress::Text shown = address.text();
  check(std::string(shown.c_str()) == shown.view(), "two texts", text);
  check(shown.view().size() <= 23, "text too long", shown.c_str());
  kelpanto::msgbase::FtnAddress again;
  again.parse(shown.c_str());
  check(again == address, "text does not read back", text);

  // Read whole: the reason as the rule gives it, and the numbers only when
  // the address is one; an address's own text always reads whole.
  std::uint32_t numbers[4] = {};
  std::string expectedDomain;
  auto expectedReading = wholeReference(text, numbers, &expectedDomain);
  kelpanto::msgbase::FtnAddress whole(1, 1, 1, 1);
  std::string_view domain = "unread";
  auto reading = whole.parseWhole(text.c_str(), &domain);
  check(reading == expectedReading, "whole reading", text);
  kelpanto::msgbase::FtnAddress plain(1, 1, 1, 1);
  check(plain.parseWhole(text.c_str()) == reading && plain == whole, "two whole readings", text);
  if (reading == kelpanto::msgbase::FtnAddress::Reading::ok) {
    check(domain == expectedDomain, "whole domain", text);
    const std::uint32_t read[4] = {whole.zone, whole.net, whole.node, whole.point};
    for (int k = 0; k < 4; ++k) check(read[k] == numbers[k], "whole numbers", text);
    kelpanto::msgbase::FtnAddress back;
    check(back.parseWhole(whole.text().c_str()) == reading && back == whole,
          "whole text does not read back", text);
  } else {
    check(whole == kelpanto::msgbase::FtnAddress(), "refused address not zero", text);
    check(domain.empty(), "refused address keeps a domain", text);
  }
  return 0;
}
