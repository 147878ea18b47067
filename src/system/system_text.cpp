#include "system/system_text.h"

namespace kelpanto::system {

std::string systemText(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '\r' || c == '\n' || c == '\0' || c == '\x01') c = '?';
  return out;
}

}  // namespace kelpanto::system
