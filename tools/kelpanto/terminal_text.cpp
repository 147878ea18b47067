/*
 * Rewrites strings byte by byte so that control bytes come out as blanks or visible escapes: a
 * lossy form for display and a reversible one for file names.
 */
#include "terminal_text.h"

namespace kelpanto::cli {

namespace {

// The parameter is unsigned because, where char is signed, 0xe9 would be negative and count as
// below 0x20.
bool isControlByte(unsigned char byte) { return byte < 0x20 || byte == 0x7f; }

void appendHexEscape(unsigned char byte, std::string* out) {
  static constexpr char kDigits[] = "0123456789abcdef";
  *out += "\\x";
  *out += kDigits[byte >> 4];
  *out += kDigits[byte & 0xf];
}

}  // namespace

std::string terminalText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    // Tested first, since these three are control bytes too; CR LF gives two blanks.
    if (c == '\r' || c == '\n' || c == '\t') {
      out += ' ';
    } else if (isControlByte(byte)) {
      appendHexEscape(byte, &out);
    } else {
      out += c;
    }
  }
  return out;
}

std::string escapedFileName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char c : name) {
    auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        // Doubling keeps the four typed characters \x1b (written \\x1b) apart from an ESC byte
        // (written \x1b).
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (isControlByte(byte)) {
          appendHexEscape(byte, &out);
        } else {
          out += c;
        }
    }
  }
  return out;
}

}  // namespace kelpanto::cli
