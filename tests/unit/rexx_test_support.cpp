#include "rexx_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace kelpanto::testing {

RexxCall::RexxCall(const std::vector<const char*>& arguments) {
  for (const char* a : arguments) {
    texts.emplace_back(a != nullptr ? a : "");
    omitted.push_back(a == nullptr);
  }
  for (std::size_t i = 0; i < texts.size(); ++i)
    argv.push_back({texts[i].size(), omitted[i] ? nullptr : texts[i].data()});
}

RexxCall::~RexxCall() {
  if (result.strptr != buffer) std::free(result.strptr);
}

unsigned long RexxCall::run(RexxFunctionHandler* handler) {
  return handler("X", argv.size(), argv.data(), "SESSION", &result);
}

namespace {

unsigned long record(SHVBLOCK* block) {
  ++RecordedPool::requests;
  for (; block != nullptr; block = block->shvnext) {
    EXPECT_EQ(block->shvcode, RXSHV_SYSET);
    EXPECT_EQ(block->shvnamelen, block->shvname.strlength);
    EXPECT_EQ(block->shvvaluelen, block->shvvalue.strlength);
    EXPECT_EQ(block->shvname.strptr[block->shvname.strlength], 0);
    RecordedPool::names.emplace_back(block->shvname.strptr, block->shvname.strlength);
    RecordedPool::values.emplace_back(block->shvvalue.strptr, block->shvvalue.strlength);
  }
  return 0;
}

}  // namespace

RecordedPool::RecordedPool() : pool_(&platform::Operations::rexxVariablePool, record) { clear(); }

void RecordedPool::clear() {
  names.clear();
  values.clear();
  requests = 0;
}

}  // namespace kelpanto::testing
