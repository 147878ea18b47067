// The batch line reader of "kelpanto send --batch", which decodes a line over
// its own bytes, against a plain statement of the same rules that copies
// every byte it decodes: the same members (nulls left out, in their order),
// the same refusals, and nothing written outside the line (the sanitizers
// see that); each value is followed by its NUL.
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_support.h"
#include "json_reader.h"

namespace {

using Members = std::vector<std::pair<std::string, std::string>>;

class Reference {
 public:
  explicit Reference(std::string_view text) : t_(text) {}

  // Whether the line is one object; the reasons are not compared, only
  // where a refusal happens is the reader's own business.
  bool object(Members* out) {
    space();
    if (!take('{')) return false;
    space();
    if (take('}')) return end();
    for (;;) {
      space();
      std::string name, value;
      if (!string(&name)) return false;
      space();
      if (!take(':')) return false;
      space();
      bool isNull = t_.substr(i_, 4) == "null";
      if (isNull)
        i_ += 4;
      else if (!string(&value))
        return false;
      for (const auto& m : *out)
        if (m.first == name) return false;
      if (!isNull) out->emplace_back(name, value);
      space();
      if (take('}')) return end();
      if (!take(',')) return false;
    }
  }

 private:
  bool end() {
    space();
    return i_ == t_.size();
  }
  void space() {
    while (i_ < t_.size() && std::strchr(" \t\r\n", t_[i_]) != nullptr && t_[i_] != '\0') ++i_;
  }
  bool take(char c) {
    if (i_ < t_.size() && t_[i_] == c) return ++i_, true;
    return false;
  }
  bool hex4(std::uint32_t* v) {
    if (t_.size() - i_ < 4) return false;
    *v = 0;
    for (int k = 0; k < 4; ++k) {
      char c = t_[i_++];
      int d = c >= '0' && c <= '9'   ? c - '0'
              : c >= 'a' && c <= 'f' ? c - 'a' + 10
              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                     : -1;
      if (d < 0) return false;
      *v = *v << 4 | static_cast<std::uint32_t>(d);
    }
    return true;
  }
  static void utf8(std::string* out, std::uint32_t c) {
    if (c < 0x800) {
      *out += static_cast<char>(0xC0 | c >> 6);
    } else if (c < 0x10000) {
      *out += static_cast<char>(0xE0 | c >> 12);
      *out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    } else {
      *out += static_cast<char>(0xF0 | c >> 18);
      *out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
      *out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    }
    *out += static_cast<char>(0x80 | (c & 0x3F));
  }
  bool string(std::string* out) {
    if (!take('"')) return false;
    for (;;) {
      if (i_ >= t_.size()) return false;
      char c = t_[i_++];
      if (c == '"') return true;
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        *out += c;
        continue;
      }
      if (i_ >= t_.size()) return false;
      c = t_[i_++];
      const char* from = "\"\\/bfnrt";
      const char* to = "\"\\/\b\f\n\r\t";
      if (c != 'u') {
        const char* at = c == '\0' ? nullptr : std::strchr(from, c);
        if (at == nullptr) return false;
        *out += to[at - from];
        continue;
      }
      std::uint32_t code, low;
      if (!hex4(&code)) return false;
      if (code <= 0xFF) {
        *out += static_cast<char>(code);
        continue;
      }
      if (code >= 0xD800 && code <= 0xDBFF) {
        if (!(take('\\') && take('u')) || !hex4(&low) || low < 0xDC00 || low > 0xDFFF) return false;
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
      } else if (code >= 0xDC00 && code <= 0xDFFF) {
        return false;
      }
      utf8(out, code);
    }
  }

  std::string_view t_;
  std::size_t i_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using kelpanto::fuzz::check;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  Members expected;
  bool valid = Reference(input).object(&expected);

  // The line in memory of exactly its size, so that a byte read or written
  // past it is the sanitizer's finding.
  std::vector<char> line(input.begin(), input.end());
  std::vector<kelpanto::cli::JsonMember> members;
  std::string reason;
  bool read = kelpanto::cli::parseJsonObject(line.data(), line.size(), &members, &reason);
  check(read == valid, "accepted or refused unlike the rules", reason);
  if (!read) {
    check(reason.rfind("column ", 0) == 0, "a refusal without its column", reason);
    return 0;
  }
  check(members.size() == expected.size(), "another number of members");
  for (std::size_t k = 0; k < members.size(); ++k) {
    const auto& m = members[k];
    check(m.key == expected[k].first, "another key", expected[k].first);
    check(std::string_view(m.value, m.size) == expected[k].second, "another value",
          expected[k].second);
    check(m.value >= line.data() && m.value + m.size < line.data() + line.size(),
          "a value outside its line");
    check(m.value[m.size] == '\0', "a value without its NUL");
  }
  return 0;
}
