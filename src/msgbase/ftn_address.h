// A FidoNet-technology address, zone:net/node.point. Parsing never fails
// loudly: text that does not read as an address leaves 0:0/0.0, and a zone
// of 0 is how callers tell that there is no address.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <memory>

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
  // A copy takes the numbers only; its text form is its own.
  FtnAddress(const FtnAddress& other) { assign(other); }
  FtnAddress& operator=(const FtnAddress& other) {
    assign(other);
    return *this;
  }

  // Reads leading white space, then digits ":" digits "/" digits and
  // optionally "." digits; whatever follows is ignored. Each number keeps its
  // low 16 bits. Fewer than three numbers, or null, give 0:0/0.0. A run of
  // more than 39 digits is not read as a number: it ends the address there.
  void parse(const char* text);

  // "zone:net/node", with ".point" only when the point is not 0. The text
  // lives in the address until it is parsed, assigned or destroyed; null only
  // when no memory could be had for it.
  const char* text();

  // The same text and a NUL written to out, which has room for
  // kMaxTextLength + 1 bytes; returns the text's length.
  static constexpr std::size_t kMaxTextLength = 23;  // 65535:65535/65535.65535
  std::size_t writeText(char* out) const;

  void assign(const FtnAddress& other);

  friend bool operator==(const FtnAddress& a, const FtnAddress& b) {
    return a.zone == b.zone && a.net == b.net && a.node == b.node && a.point == b.point;
  }
  friend std::strong_ordering operator<=>(const FtnAddress& a, const FtnAddress& b) {
    if (auto c = a.zone <=> b.zone; c != 0) return c;
    if (auto c = a.net <=> b.net; c != 0) return c;
    if (auto c = a.node <=> b.node; c != 0) return c;
    return a.point <=> b.point;
  }

 private:
  std::unique_ptr<char[]> textCache_;
};

}  // namespace kelpanto::msgbase
