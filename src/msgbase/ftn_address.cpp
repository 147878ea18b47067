#include "msgbase/ftn_address.h"

#include "text/ascii.h"

namespace kelpanto::msgbase {

namespace {

// Each run of digits has always been read through a 40-byte buffer, 39
// digits and a NUL; a longer run is where the address ends.
constexpr std::size_t kMaxRunDigits = 39;

// Reads one run of digits at p; false when there is none or it is too long.
bool readRun(const char*& p, std::uint16_t* value) {
  std::size_t digits = 0;
  unsigned number = 0;
  const char* q = p;
  while (*q >= '0' && *q <= '9') {
    if (++digits > kMaxRunDigits) return false;
    number = (number * 10 + static_cast<unsigned>(*q - '0')) & 0xFFFF;
    ++q;
  }
  if (digits == 0) return false;
  *value = static_cast<std::uint16_t>(number);
  p = q;
  return true;
}

// Decimal digits of value without leading zeros; returns the end.
char* appendNumber(char* out, std::uint16_t value) {
  // Counted first, then written from the last digit back, in place.
  int count = value >= 10000 ? 5 : value >= 1000 ? 4 : value >= 100 ? 3 : value >= 10 ? 2 : 1;
  char* end = out + count;
  unsigned rest = value;
  do {
    *--end = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  return out + count;
}

bool isDomainCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_' || c == '.';
}

// The domain name from p on, up to a blank or the end, and p past it; false
// when there is none, it holds another character or it is longer than binkd
// reads.
bool readDomain(const char*& p, std::string_view* domain) {
  const char* q = p;
  while (*q != 0 && !text::isAsciiSpace(*q)) {
    if (!isDomainCharacter(*q)) return false;
    ++q;
  }
  std::size_t length = static_cast<std::size_t>(q - p);
  if (length == 0 || length > FtnAddress::kMaxDomainLength) return false;
  *domain = std::string_view(p, length);
  p = q;
  return true;
}

}  // namespace

void FtnAddress::parse(const char* text) {
  zone = net = node = point = 0;
  if (text == nullptr) return;
  while (text::isAsciiSpace(*text)) ++text;

  std::uint16_t numbers[4] = {0, 0, 0, 0};
  static constexpr char kSeparators[] = {':', '/', '.'};
  int runs = 0;
  const char* p = text;
  while (runs < 4) {
    if (runs > 0) {
      if (*p != kSeparators[runs - 1]) break;
      ++p;
    }
    if (!readRun(p, &numbers[runs])) break;
    ++runs;
  }
  if (runs < 3) return;
  zone = numbers[0];
  net = numbers[1];
  node = numbers[2];
  point = runs == 4 ? numbers[3] : 0;
}

FtnAddress::Reading FtnAddress::parseWhole(const char* text) {
  std::string_view domain;
  return parseWhole(text, &domain);
}

FtnAddress::Reading FtnAddress::parseWhole(const char* text, std::string_view* domain) {
  zone = net = node = point = 0;
  *domain = {};
  if (text == nullptr) return Reading::absent;
  while (text::isAsciiSpace(*text)) ++text;
  if (*text == 0) return Reading::absent;

  // Read here rather than through readRun, which keeps only the low 16
  // bits: every number must be seen whole to be refused.
  std::uint32_t numbers[4] = {0, 0, 0, 0};
  static constexpr char kSeparators[] = {':', '/', '.'};
  bool tooLarge = false;
  int runs = 0;
  const char* p = text;
  while (runs < 4) {
    const char* q = p;
    if (runs > 0) {
      if (*q != kSeparators[runs - 1]) break;
      ++q;
    }
    if (*q < '0' || *q > '9') break;
    std::uint32_t number = 0;
    for (; *q >= '0' && *q <= '9'; ++q) {
      number = number * 10 + static_cast<std::uint32_t>(*q - '0');
      if (number > 0xFFFF) {
        tooLarge = true;
        number = 0x10000;  // stays above the limit without overflowing
      }
    }
    numbers[runs++] = number;
    p = q;
  }
  if (runs < 3) return Reading::notAnAddress;
  const char* rest = p;
  std::string_view name;
  if (*rest == '@' && !readDomain(++rest, &name)) return Reading::badDomain;
  while (text::isAsciiSpace(*rest)) ++rest;
  if (*rest != 0) return Reading::trailingText;
  if (tooLarge) return Reading::numberTooLarge;
  if (numbers[0] == 0) return Reading::zoneZero;
  zone = static_cast<std::uint16_t>(numbers[0]);
  net = static_cast<std::uint16_t>(numbers[1]);
  node = static_cast<std::uint16_t>(numbers[2]);
  point = static_cast<std::uint16_t>(numbers[3]);
  *domain = name;
  return Reading::ok;
}

const char* FtnAddress::describe(Reading reading) {
  switch (reading) {
    case Reading::ok:
      return "an address";
    case Reading::absent:
      return "not an address: none is given";
    case Reading::notAnAddress:
      return "not an address with a zone (zone:net/node)";
    case Reading::numberTooLarge:
      return "not an address: a number is over 65535";
    case Reading::trailingText:
      return "not an address: text follows zone:net/node.point";
    case Reading::zoneZero:
      return "not an address: zone 0 is no zone";
    case Reading::badDomain:
      static_assert(kMaxDomainLength == 32, "the reason names the length");
      return "not an address: the domain after @ is not 1 to 32 letters, digits, '-', '_' or '.'";
  }
  return "not an address";
}

FtnAddress::Text FtnAddress::text() const {
  // Written by hand: readers format two addresses per message, and printf's
  // machinery costs more than the rest of reading a short message.
  Text text;
  char* out = text.chars_;
  out = appendNumber(out, zone);
  *out++ = ':';
  out = appendNumber(out, net);
  *out++ = '/';
  out = appendNumber(out, node);
  if (point != 0) {
    *out++ = '.';
    out = appendNumber(out, point);
  }
  *out = 0;
  text.length_ = static_cast<std::size_t>(out - text.chars_);
  return text;
}

}  // namespace kelpanto::msgbase
