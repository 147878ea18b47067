#pragma once

#include <cstddef>

namespace kelpanto::testing {

struct SaaLayout {
  std::size_t rxstringSize, strptrOffset, shvblockSize, shvvalueOffset, shvnamelenOffset,
      shvcodeOffset, shvretOffset;
  bool operator==(const SaaLayout&) const = default;
};

// The layout the installed interpreter header declares; false without one.
bool hostLayout(SaaLayout* layout);

}  // namespace kelpanto::testing
