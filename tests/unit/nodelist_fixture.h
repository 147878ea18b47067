// A tiny builder for nodelist index files, so that tests can make the odd
// and broken indexes a compiler would never write.
#pragma once

#include <cstdint>
#include <string>

#include "test_support.h"

namespace kelpanto::testing {

// "KELNOD", the byte readers skip, the file count.
inline std::string indexHeader(unsigned fileCount, unsigned char skipped = 0,
                               const std::string& magic = "KELNOD") {
  return magic + static_cast<char>(skipped) + static_cast<char>(fileCount);
}

// A file entry: its name with the zero byte, counted by nameLength, and the
// two words readers skip. nameLength may be given to lie about the name.
inline std::string fileEntry(const std::string& name, int nameLength = -1) {
  unsigned length =
      nameLength < 0 ? static_cast<unsigned>(name.size() + 1) : static_cast<unsigned>(nameLength);
  std::string bytes = le16(length) + name;
  if (nameLength < 0) bytes.push_back('\0');
  return bytes + le16(0xBEEF) + le16(0xCAFE);
}

inline std::string indexRecord(unsigned zone, unsigned net, unsigned node, unsigned point,
                               unsigned fileSlot, std::uint32_t lineOffset) {
  return le16(zone) + le16(net) + le16(node) + le16(point) + static_cast<char>(fileSlot) +
         le32(lineOffset);
}

}  // namespace kelpanto::testing
