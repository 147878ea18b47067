// The address parser against the rule written out once more: white space,
// then digits ":" digits "/" digits and optionally "." digits, three or four
// runs read, each number modulo 65536. Runs longer than 39 digits are where
// the two may part (the rule leaves them open), so they are compared only
// for shape there.
#include <cstdint>
#include <string>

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
  return 0;
}
