#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "kelpanto.h"
#include "text/crc32.h"

namespace {

using kelpanto::text::crc32Reference;
using kelpanto::text::crc32Update;
using kelpanto::text::kCrc32Start;

TEST(Crc32, KnownValues) {
  EXPECT_EQ(KELCRC32(""), 0xFFFFFFFFu);
  EXPECT_EQ(KELCRC32("abc"), 0xCADBBE3Du);
  EXPECT_EQ(KELCRC32("123456789"), 0x340BC6D9u);
  EXPECT_NE(KELCRC32("ABC"), KELCRC32("abc"));
  EXPECT_EQ(KELCRC32(nullptr), 0xFFFFFFFFu);
  // Bytes above 127 count with their unsigned value.
  EXPECT_EQ(KELCRC32("\xff"), crc32Reference(kCrc32Start, (const unsigned char*)"\xff", 1));
}

TEST(Crc32, FastFormAgreesWithTableForEveryLengthAndAlignment) {
  std::mt19937 random(7);
  std::vector<unsigned char> data(70000);
  for (auto& byte : data) byte = static_cast<unsigned char>(random());
  for (std::size_t offset = 0; offset < 16; ++offset) {
    for (std::size_t size : {0, 1, 15, 16, 31, 63, 64, 65, 127, 128, 255, 256, 1000, 4097, 65536}) {
      SCOPED_TRACE(testing::Message() << "offset " << offset << " size " << size);
      EXPECT_EQ(crc32Update(kCrc32Start, data.data() + offset, size),
                crc32Reference(kCrc32Start, data.data() + offset, size));
    }
  }
  // Chained updates equal one update over the whole.
  std::uint32_t reg = crc32Update(kCrc32Start, data.data(), 1000);
  EXPECT_EQ(crc32Update(reg, data.data() + 1000, 5000),
            crc32Reference(kCrc32Start, data.data(), 6000));
}

}  // namespace
