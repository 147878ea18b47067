#include "rexx/frame.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace kelpanto::rexx {

unsigned long setResult(RXSTRING* result, std::string_view text) {
  unsigned long capacity = result->strptr != nullptr ? result->strlength : 0;
  char* target = result->strptr;
  if (text.size() >= capacity) {
    unsigned long size = static_cast<unsigned long>(text.size() + 1);
    target = static_cast<char*>(platform::operations().rexxAllocateMemory(size));
    if (target == nullptr) target = static_cast<char*>(std::malloc(size));
    if (target == nullptr) return kNoMemory;
  }
  std::memcpy(target, text.data(), text.size());
  target[text.size()] = 0;
  result->strptr = target;
  result->strlength = static_cast<unsigned long>(text.size());
  return 0;
}

void setNullResult(RXSTRING* result) { result->strptr = nullptr; }

void setStemVariables(std::string_view stem, std::span<const char* const> tails,
                      std::span<const std::string_view> values) {
  std::vector<std::string> names;
  names.reserve(tails.size());
  for (const char* tail : tails) names.push_back(std::string(stem) + "." + tail);

  std::vector<SHVBLOCK> blocks(tails.size());
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    SHVBLOCK& block = blocks[i];
    block.shvnext = i + 1 < blocks.size() ? &blocks[i + 1] : nullptr;
    block.shvname.strptr = names[i].data();
    block.shvname.strlength = block.shvnamelen = names[i].size();
    // The pool only reads the value; the API type is not const.
    block.shvvalue.strptr = const_cast<char*>(values[i].empty() ? "" : values[i].data());
    block.shvvalue.strlength = block.shvvaluelen = values[i].size();
    block.shvcode = RXSHV_SYSET;
    block.shvret = 0;
  }
  if (!blocks.empty()) platform::operations().rexxVariablePool(blocks.data());
}

}  // namespace kelpanto::rexx
