// The interpreter's own declarations, kept in a file of their own because
// they clash with the library's: the layout test compares the two.
#if __has_include(<rexxsaa.h>)
#define INCL_REXXSAA
#include "regina_layout.h"

#include <rexxsaa.h>

#include <cstddef>

namespace kelpanto::testing {

bool hostLayout(SaaLayout* layout) {
  layout->rxstringSize = sizeof(RXSTRING);
  layout->strptrOffset = offsetof(RXSTRING, strptr);
  layout->shvblockSize = sizeof(SHVBLOCK);
  layout->shvvalueOffset = offsetof(SHVBLOCK, shvvalue);
  layout->shvnamelenOffset = offsetof(SHVBLOCK, shvnamelen);
  layout->shvcodeOffset = offsetof(SHVBLOCK, shvcode);
  layout->shvretOffset = offsetof(SHVBLOCK, shvret);
  return true;
}

}  // namespace kelpanto::testing
#else
#include "regina_layout.h"
namespace kelpanto::testing {
bool hostLayout(SaaLayout*) { return false; }
}  // namespace kelpanto::testing
#endif
