#include "rexx/frame.h"

#include <cstring>
#include <memory>
#include <new>

#include "platform/platform.h"

namespace kelpanto::rexx {

unsigned long setResult(RXSTRING* result, std::string_view text) {
  unsigned long capacity = result->strptr != nullptr ? result->strlength : 0;
  char* target = result->strptr;
  if (text.size() >= capacity) {
    unsigned long size = static_cast<unsigned long>(text.size() + 1);
    target = static_cast<char*>(platform::operations().rexxAllocateMemory(size));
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
  if (tails.empty()) return;
  // The names and blocks of the stems the handlers set fit on the stack, so
  // such a call takes nothing from the heap; only a very long stem argument
  // (or tail list) needs the heap, and without memory nothing is set.
  constexpr std::size_t kBlocksOnStack = 32;
  constexpr std::size_t kNameBytesOnStack = 2048;
  std::size_t nameBytes = 0;
  for (const char* tail : tails) nameBytes += stem.size() + 1 + std::strlen(tail) + 1;

  SHVBLOCK blocksOnStack[kBlocksOnStack];
  char namesOnStack[kNameBytesOnStack];
  std::unique_ptr<SHVBLOCK[]> blocksOnHeap;
  std::unique_ptr<char[]> namesOnHeap;
  SHVBLOCK* blocks = blocksOnStack;
  char* names = namesOnStack;
  if (tails.size() > kBlocksOnStack) {
    blocksOnHeap.reset(new (std::nothrow) SHVBLOCK[tails.size()]);
    if (blocksOnHeap == nullptr) return;
    blocks = blocksOnHeap.get();
  }
  if (nameBytes > kNameBytesOnStack) {
    namesOnHeap.reset(new (std::nothrow) char[nameBytes]);
    if (namesOnHeap == nullptr) return;
    names = namesOnHeap.get();
  }

  char* name = names;
  for (std::size_t i = 0; i < tails.size(); ++i) {
    std::size_t tailSize = std::strlen(tails[i]);
    std::memcpy(name, stem.data(), stem.size());
    name[stem.size()] = '.';
    std::memcpy(name + stem.size() + 1, tails[i], tailSize + 1);
    unsigned long nameSize = static_cast<unsigned long>(stem.size() + 1 + tailSize);

    SHVBLOCK& block = blocks[i];
    block.shvnext = i + 1 < tails.size() ? &blocks[i + 1] : nullptr;
    block.shvname.strptr = name;
    block.shvname.strlength = block.shvnamelen = nameSize;
    // The pool only reads the value; the API type is not const.
    block.shvvalue.strptr = const_cast<char*>(values[i].empty() ? "" : values[i].data());
    block.shvvalue.strlength = block.shvvaluelen = values[i].size();
    block.shvcode = RXSHV_SYSET;
    block.shvret = 0;
    name += nameSize + 1;
  }
  platform::operations().rexxVariablePool(blocks);
}

}  // namespace kelpanto::rexx
