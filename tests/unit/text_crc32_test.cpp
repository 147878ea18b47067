#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "kelpanto.h"
#include "rexx/handlers.h"
#include "text/crc32.h"
#include "text/crc32_forms.h"

namespace {

using kelpanto::text::crc32Reference;
using kelpanto::text::crc32Slicing8;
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

// The REXX result: eight upper-case digits, leading zeros kept, written into
// the supplied buffer; a wrong count leaves the result as it was.
TEST(Crc32, RexxResultIsEightHexDigits) {
  struct Case {
    const char* text;
    const char* expected;
  } cases[] = {{"abc", "CADBBE3D"}, {"", "FFFFFFFF"}, {"122", "00B0ACBB"}};
  for (const Case& c : cases) {
    char buffer[256];
    RXSTRING result{sizeof buffer, buffer};
    RXSTRING argument{std::strlen(c.text), const_cast<char*>(c.text)};
    EXPECT_EQ(RXKELCRC32("RXKELCRC32", 1, &argument, "SESSION", &result), 0u);
    EXPECT_EQ(result.strptr, buffer);
    EXPECT_EQ(std::string(result.strptr, result.strlength), c.expected);
  }
  char buffer[256] = "old";
  RXSTRING result{3, buffer};
  RXSTRING arguments[2] = {{1, const_cast<char*>("a")}, {1, const_cast<char*>("b")}};
  EXPECT_EQ(RXKELCRC32("RXKELCRC32", 2, arguments, "SESSION", &result), 40u);
  EXPECT_EQ(RXKELCRC32("RXKELCRC32", 0, arguments, "SESSION", &result), 40u);
  EXPECT_EQ(std::string(result.strptr, result.strlength), "old");
}

// Every form this machine runs, not only the one the dispatcher picks, so a
// fault in a form is seen wherever it would be used.
struct Form {
  const char* name;
  std::uint32_t (*update)(std::uint32_t, const unsigned char*, std::size_t);
};

std::vector<Form> formsHere() {
  std::vector<Form> forms = {{"dispatched", crc32Update}, {"slicing", crc32Slicing8}};
#if defined(__x86_64__) || defined(__i386__)
  if (kelpanto::text::crc32ClmulUsable()) forms.push_back({"clmul", kelpanto::text::crc32Clmul});
#endif
  return forms;
}

TEST(Crc32, FastFormsAgreeWithTableForEveryLengthAndAlignment) {
  std::mt19937 random(7);
  std::vector<unsigned char> data(70000);
  for (auto& byte : data) byte = static_cast<unsigned char>(random());
  for (const Form& form : formsHere()) {
    for (std::size_t offset = 0; offset < 16; ++offset) {
      for (std::size_t size : {0,   1,   7,   8,   15,  16,  31,  63,  64,   65,   79,   80,
                               127, 128, 129, 143, 191, 192, 255, 256, 1000, 4097, 65536}) {
        SCOPED_TRACE(testing::Message() << form.name << " offset " << offset << " size " << size);
        EXPECT_EQ(form.update(kCrc32Start, data.data() + offset, size),
                  crc32Reference(kCrc32Start, data.data() + offset, size));
      }
    }
    // Any start register, and chained updates equal one update over the whole.
    for (std::uint32_t start : {0u, 1u, 0x80000000u, 0x12345678u}) {
      SCOPED_TRACE(testing::Message() << form.name << " start " << start);
      EXPECT_EQ(form.update(start, data.data(), 3000), crc32Reference(start, data.data(), 3000));
    }
    std::uint32_t reg = form.update(kCrc32Start, data.data(), 1000);
    EXPECT_EQ(form.update(reg, data.data() + 1000, 5000),
              crc32Reference(kCrc32Start, data.data(), 6000))
        << form.name;
  }
}

}  // namespace
