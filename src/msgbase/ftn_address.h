// A FidoNet-technology address, zone:net/node.point. Parsing never fails
// loudly: text that does not read as an address leaves 0:0/0.0, and a zone
// of 0 is how callers tell that there is no address.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kelpanto::msgbase {

class FtnAddress {
 public:
  std::uint16_t zone = 0;
  std::uint16_t net = 0;
  std::uint16_t node = 0;
  std::uint16_t point = 0;  // 0: not a point

  FtnAddress() = default;
  FtnAddress(std::uint16_t z, std::uint16_t n, std::uint16_t f, std::uint16_t p = 0)
      : zone(z), net(n), node(f), point(p) {}

  // Reads leading white space, then digits ":" digits "/" digits and
  // optionally "." digits; whatever follows is ignored. Each number keeps its
  // low 16 bits. Fewer than three numbers, or null, give 0:0/0.0. A run of
  // more than 39 digits is not read as a number: it ends the address there.
  void parse(const char* text);

  // A caller's address, which must be one and nothing else, where parse()
  // keeps the lenient rule of addresses read from stored messages: a number
  // over 65535 or text after the address would otherwise reach another node.
  // Leading and trailing white space is allowed, and so is a 5D domain
  // right after the address (2:50/20@fidonet, as scripts and binkd write
  // them); on anything but ok the address is 0:0/0.0.
  enum class Reading {
    ok,
    absent,          // null, or nothing but white space
    notAnAddress,    // no zone:net/node at the start
    numberTooLarge,  // one of the numbers is over 65535
    trailingText,    // something other than white space follows the address
    zoneZero,        // zone 0, which stands for no address
    badDomain,       // "@" without a domain name of kMaxDomainLength at most
  };
  Reading parseWhole(const char* text);
  // The same, and the domain after "@" (empty without one) for callers that
  // choose by it; it points into text, and is empty on anything but ok.
  Reading parseWhole(const char* text, std::string_view* domain);
  // binkd reads no longer domain in an address, and cuts its domain names
  // there: letters, digits, '-', '_' and '.'.
  static constexpr std::size_t kMaxDomainLength = 32;
  // What a text is, in a sysop's words, to follow "... is": "not an address:
  // a number is over 65535".
  static const char* describe(Reading reading);

  // Five digits for each of the four numbers and three separators.
  static constexpr std::size_t kMaxTextLength = 23;  // 65535:65535/65535.65535

  // The text form held by value, so that an address stays a plain value
  // (copied and moved as its four numbers) and a caller that prints one
  // allocates nothing.
  class Text {
   public:
    const char* c_str() const { return chars_; }
    std::string_view view() const { return {chars_, length_}; }

   private:
    friend class FtnAddress;
    Text() = default;  // only text() makes one, and it always fills it
    char chars_[kMaxTextLength + 1];
    std::size_t length_ = 0;
  };

  // "zone:net/node", with ".point" only when the point is not 0.
  Text text() const;

  friend bool operator==(const FtnAddress& a, const FtnAddress& b) = default;
  friend std::strong_ordering operator<=>(const FtnAddress& a, const FtnAddress& b) = default;
};

}  // namespace kelpanto::msgbase
