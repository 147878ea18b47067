#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "rexx/export_table.h"
#include "rexx/frame.h"
#include "rexx_test_support.h"

namespace {

using namespace kelpanto;
using platform::Operations;
using platform::ScopedOperation;

TEST(RexxFrame, ResultThatFitsStaysInTheSuppliedBuffer) {
  char buffer[256];
  RXSTRING result{sizeof buffer, buffer};
  EXPECT_EQ(rexx::setResult(&result, "OK"), 0u);
  EXPECT_EQ(result.strptr, buffer);
  EXPECT_EQ(result.strlength, 2u);
  EXPECT_STREQ(buffer, "OK");
}

char hostMemory[1024];
unsigned long hostRequested;

TEST(RexxFrame, LongResultComesWholeFromTheHost) {
  ScopedOperation<void* (*)(unsigned long)> host(&Operations::rexxAllocateMemory,
                                                 [](unsigned long size) -> void* {
                                                   hostRequested = size;
                                                   return hostMemory;
                                                 });
  char buffer[4];
  RXSTRING result{sizeof buffer, buffer};
  std::string text(600, 'x');
  EXPECT_EQ(rexx::setResult(&result, text), 0u);
  EXPECT_EQ(result.strptr, hostMemory);
  EXPECT_EQ(result.strlength, 600u);
  EXPECT_EQ(hostRequested, 601u);
  EXPECT_EQ(std::string(result.strptr), text);

  // Exactly the buffer's size leaves no room for the NUL: it moves too.
  RXSTRING exact{sizeof buffer, buffer};
  EXPECT_EQ(rexx::setResult(&exact, "abcd"), 0u);
  EXPECT_EQ(exact.strptr, hostMemory);
}

TEST(RexxFrame, NoMemoryForALongResultIsAnError) {
  ScopedOperation<void* (*)(unsigned long)> host(&Operations::rexxAllocateMemory,
                                                 [](unsigned long) -> void* { return nullptr; });
  char buffer[4] = "abc";
  RXSTRING result{sizeof buffer, buffer};
  EXPECT_EQ(rexx::setResult(&result, "longer text"), rexx::kNoMemory);
  // The supplied buffer is left as it was, and no text was cut into it.
  EXPECT_EQ(result.strptr, buffer);
  EXPECT_EQ(result.strlength, sizeof buffer);
  EXPECT_STREQ(buffer, "abc");
  // A result that fits needs no memory at all.
  EXPECT_EQ(rexx::setResult(&result, "OK"), 0u);
  EXPECT_STREQ(result.strptr, "OK");
}

// Without an interpreter (a C program calling a handler) a long result
// comes from the C heap, which the caller frees.
TEST(RexxFrame, WithoutAnInterpreterALongResultComesFromTheHeap) {
  char buffer[4] = "abc";
  RXSTRING result{sizeof buffer, buffer};
  EXPECT_EQ(rexx::setResult(&result, "longer text"), 0u);
  EXPECT_NE(result.strptr, buffer);
  EXPECT_STREQ(result.strptr, "longer text");
  std::free(result.strptr);
}

using kelpanto::testing::RecordedPool;

TEST(RexxFrame, StemVariablesGoInOneRequestInTailOrder) {
  RecordedPool pool;
  const char* const tails[] = {"TO", "FROM", "SUBJ"};
  const std::string_view values[] = {"Sam", "", "Hello"};
  EXPECT_TRUE(rexx::setStemVariables("msg.", tails, values));
  EXPECT_EQ(pool.requests, 1);
  EXPECT_EQ(pool.names, (std::vector<std::string>{"msg..TO", "msg..FROM", "msg..SUBJ"}));
  EXPECT_EQ(pool.values, (std::vector<std::string>{"Sam", "", "Hello"}));
}

// Past the room the frame keeps on the stack (a stem argument of thousands of
// characters, a long tail list) every variable is still set, whole and in order.
TEST(RexxFrame, LongStemAndManyTailsAreSetWhole) {
  RecordedPool pool;
  std::vector<std::string> tailTexts;
  for (int i = 0; i < 40; ++i) tailTexts.push_back("T" + std::to_string(i));
  std::vector<const char*> tails;
  std::vector<std::string_view> values;
  for (const auto& tail : tailTexts) {
    tails.push_back(tail.c_str());
    values.push_back(tail);
  }
  for (const std::string& stem : {std::string("s"), std::string(3000, 'x')}) {
    pool.names.clear();
    pool.values.clear();
    EXPECT_TRUE(rexx::setStemVariables(stem, tails, values));
    ASSERT_EQ(pool.names.size(), tails.size());
    for (std::size_t i = 0; i < tails.size(); ++i) {
      EXPECT_EQ(pool.names[i], stem + "." + tailTexts[i]);
      EXPECT_EQ(pool.values[i], tailTexts[i]);
    }
  }
  EXPECT_EQ(pool.requests, 2);
}

TEST(ExportTable, OrdinalsAndNamesAreUniqueAndTheLoaderListIsOrdered) {
  auto table = rexx::exportTable();
  for (std::size_t i = 0; i < table.size(); ++i)
    for (std::size_t j = i + 1; j < table.size(); ++j) {
      EXPECT_NE(table[i].ordinal, table[j].ordinal);
      EXPECT_STRNE(table[i].exportName, table[j].exportName);
    }
  unsigned previous = 0;
  for (const auto* entry : rexx::loaderList()) {
    EXPECT_GT(entry->loaderPosition, previous);
    EXPECT_EQ(entry->kind, rexx::ExportKind::rexx);
    previous = entry->loaderPosition;
  }
}

}  // namespace

#include <cstddef>

#include "regina_layout.h"

namespace {

TEST(RexxFrame, OurDeclarationsMatchTheInterpretersLayout) {
  kelpanto::testing::SaaLayout host{};
  if (!kelpanto::testing::hostLayout(&host)) GTEST_SKIP() << "no interpreter header installed";
  kelpanto::testing::SaaLayout ours{sizeof(RXSTRING),
                                    offsetof(RXSTRING, strptr),
                                    sizeof(SHVBLOCK),
                                    offsetof(SHVBLOCK, shvvalue),
                                    offsetof(SHVBLOCK, shvnamelen),
                                    offsetof(SHVBLOCK, shvcode),
                                    offsetof(SHVBLOCK, shvret)};
  EXPECT_EQ(ours, host);
}

}  // namespace
