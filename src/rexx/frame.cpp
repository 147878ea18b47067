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

bool setStemVariables(std::string_view stem, std::span<const char* const> tails,
                      std::span<const std::string_view> values) {
  if (tails.empty()) return true;
  // The names and blocks of the stems the handlers set fit on the stack, so
  // such a call takes nothing from the heap; only a very long stem argument
  // (or tail list) needs the heap, and without memory nothing is set.
  constexpr std::size_t kBlocksOnStack = 32;
  constexpr std::size_t kNameBytesOnStack = 2048;
  // Each tail's length once: the handlers call this on every lookup.
  std::size_t tailSizesOnStack[kBlocksOnStack];
  std::size_t nameBytes = 0;
  for (std::size_t i = 0; i < tails.size(); ++i) {
    std::size_t size = std::strlen(tails[i]);
    if (i < kBlocksOnStack) tailSizesOnStack[i] = size;
    nameBytes += stem.size() + 1 + size + 1;
  }

  SHVBLOCK blocksOnStack[kBlocksOnStack];
  char namesOnStack[kNameBytesOnStack];
  std::unique_ptr<SHVBLOCK[]> blocksOnHeap;
  std::unique_ptr<char[]> namesOnHeap;
  SHVBLOCK* blocks = blocksOnStack;
  char* names = namesOnStack;
  if (tails.size() > kBlocksOnStack) {
    blocksOnHeap.reset(new (std::nothrow) SHVBLOCK[tails.size()]);
    if (blocksOnHeap == nullptr) return false;
    blocks = blocksOnHeap.get();
  }
  if (nameBytes > kNameBytesOnStack) {
    namesOnHeap.reset(new (std::nothrow) char[nameBytes]);
    if (namesOnHeap == nullptr) return false;
    names = namesOnHeap.get();
  }

  char* name = names;
  for (std::size_t i = 0; i < tails.size(); ++i) {
    std::size_t tailSize = i < kBlocksOnStack ? tailSizesOnStack[i] : std::strlen(tails[i]);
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
  if (platform::operations().rexxVariablePool(blocks) == RXSHV_NOAVL) return false;
  // Each block's own answer, as the pool's OR of them cannot tell which
  // failed; a new variable is a variable set.
  constexpr unsigned char kRefused = RXSHV_BADN | RXSHV_MEMFL | RXSHV_BADF;
  for (std::size_t i = 0; i < tails.size(); ++i)
    if ((blocks[i].shvret & kRefused) != 0) return false;
  return true;
}

}  // namespace kelpanto::rexx
