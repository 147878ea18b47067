#include "json_reader.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdint>
#include <cstring>

#include "text/ascii.h"

namespace kelpanto::cli {

namespace {

class Reader {
 public:
  Reader(char* line, std::size_t size) : bytes_(line), text_(line, size) {}

  bool object(std::vector<JsonMember>* members) {
    skipSpace();
    if (!take('{')) return fail("a line must hold one JSON object, beginning with {");
    skipSpace();
    if (take('}')) return end();
    for (;;) {
      skipSpace();
      std::string_view name;
      if (!string(&name)) return false;
      skipSpace();
      if (!take(':')) return fail("a : must follow the key");
      skipSpace();
      bool isNull = false;
      std::string_view value;
      if (text_.substr(at_, 4) == "null") {
        at_ += 4;
        isNull = true;
      } else if (!string(&value)) {
        return false;
      }
      // Only keys with a value count here, as a null leaves the key out.
      for (const JsonMember& member : *members)
        if (member.key == name) return fail("the key \"" + std::string(name) + "\" is given twice");
      if (!isNull) {
        // The closing quote, or a byte an escape freed, takes the NUL.
        char* at = bytes_ + (value.data() - text_.data());
        at[value.size()] = '\0';
        members->push_back({name, at, value.size()});
      }
      skipSpace();
      if (take('}')) return end();
      if (!take(',')) return fail("a , or } must follow a value");
    }
  }

  const std::string& reason() const { return reason_; }

 private:
  bool end() {
    skipSpace();
    if (at_ != text_.size()) return fail("nothing may follow the object on its line");
    return true;
  }

  bool fail(std::string what) {
    reason_ = "column " + std::to_string(at_ + 1) + ": " + std::move(what);
    return false;
  }

  void skipSpace() {
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' || text_[at_] == '\n'))
      ++at_;
  }

  bool take(char c) {
    if (at_ < text_.size() && text_[at_] == c) {
      ++at_;
      return true;
    }
    return false;
  }

  bool hex4(std::uint32_t* value) {
    if (text_.size() - at_ < 4) return fail("\\u needs four hexadecimal digits");
    *value = 0;
    for (int i = 0; i < 4; ++i) {
      int digit = text::asciiHexValue(text_[at_++]);
      if (digit < 0) return fail("\\u needs four hexadecimal digits");
      *value = *value << 4 | static_cast<unsigned>(digit);
    }
    return true;
  }

  static void putUtf8(char** out, std::uint32_t code) {
    if (code < 0x800) {
      *(*out)++ = static_cast<char>(0xC0 | code >> 6);
    } else if (code < 0x10000) {
      *(*out)++ = static_cast<char>(0xE0 | code >> 12);
      *(*out)++ = static_cast<char>(0x80 | (code >> 6 & 0x3F));
    } else {
      *(*out)++ = static_cast<char>(0xF0 | code >> 18);
      *(*out)++ = static_cast<char>(0x80 | (code >> 12 & 0x3F));
      *(*out)++ = static_cast<char>(0x80 | (code >> 6 & 0x3F));
    }
    *(*out)++ = static_cast<char>(0x80 | (code & 0x3F));
  }

  // Each escape is read whole before its bytes are put, and gives fewer
  // bytes than it takes (two for one, six for at most three, twelve for
  // four), so the bytes put never reach those still to be read.
  bool escape(char** out) {
    if (at_ >= text_.size()) return fail("the string is not closed");
    char c = text_[at_++];
    switch (c) {
      case '"':
      case '\\':
      case '/':
        *(*out)++ = c;
        return true;
      case 'b':
        *(*out)++ = '\b';
        return true;
      case 'f':
        *(*out)++ = '\f';
        return true;
      case 'n':
        *(*out)++ = '\n';
        return true;
      case 'r':
        *(*out)++ = '\r';
        return true;
      case 't':
        *(*out)++ = '\t';
        return true;
      case 'u':
        break;
      default:
        --at_;
        return fail(std::string("unknown escape \\") + c);
    }
    std::uint32_t code;
    if (!hex4(&code)) return false;
    if (code <= 0xFF) {
      *(*out)++ = static_cast<char>(code);
      return true;
    }
    if (code >= 0xD800 && code <= 0xDBFF) {
      std::uint32_t low;
      if (!(take('\\') && take('u')) || !hex4(&low) || low < 0xDC00 || low > 0xDFFF)
        return fail("a high surrogate must be followed by a low one");
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    } else if (code >= 0xDC00 && code <= 0xDFFF) {
      return fail("a low surrogate stands alone");
    }
    putUtf8(out, code);
    return true;
  }

  static bool isPlain(char c) {
    return c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20;
  }

  // Where the run of plain bytes from `from` on ends: at a quote, a
  // backslash, a control byte or the end of the line. Sixteen bytes are
  // looked at a time where the processor has SSE2.
  std::size_t plainRunEnd(std::size_t from) const {
    std::size_t at = from;
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i lastControl = _mm_set1_epi8(0x1f);
    for (; text_.size() - at >= 16; at += 16) {
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text_.data() + at));
      __m128i stops = _mm_or_si128(
          _mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
          _mm_cmpeq_epi8(_mm_max_epu8(bytes, lastControl), lastControl));  // at most 0x1f
      if (int mask = _mm_movemask_epi8(stops); mask != 0)
        return at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    while (at < text_.size() && isPlain(text_[at])) ++at;
    return at;
  }

  // The string is decoded over its own bytes; *out is what it holds.
  bool string(std::string_view* out) {
    if (!take('"')) return fail("a string in double quotes is expected here");
    char* begin = bytes_ + at_;
    char* put = begin;
    for (;;) {
      // A run of plain bytes goes at once, and stays where it is until the
      // first escape: a message text is thousands of them between two.
      std::size_t run = plainRunEnd(at_);
      if (put != bytes_ + at_) std::memmove(put, bytes_ + at_, run - at_);
      put += run - at_;
      at_ = run;
      if (at_ >= text_.size()) return fail("the string is not closed");
      char c = text_[at_++];
      if (c == '"') {
        *out = std::string_view(begin, static_cast<std::size_t>(put - begin));
        return true;
      }
      if (c == '\\') {
        if (!escape(&put)) return false;
      } else {
        --at_;
        return fail("a control character must be escaped inside a string");
      }
    }
  }

  char* bytes_;  // the line, written behind the reading
  std::string_view text_;
  std::size_t at_ = 0;
  std::string reason_;
};

}  // namespace

bool parseJsonObject(char* line, std::size_t size, std::vector<JsonMember>* members,
                     std::string* reason) {
  Reader reader(line, size);
  members->clear();
  if (reader.object(members)) return true;
  *reason = reader.reason();
  return false;
}

}  // namespace kelpanto::cli
