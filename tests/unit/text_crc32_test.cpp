#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iostream>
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
  kelpanto::text::Crc32Form choice;
  std::uint32_t (*update)(std::uint32_t, const unsigned char*, std::size_t);
  std::uint32_t (*string)(std::uint32_t, const char*);
  std::size_t aligned;  // the aligned block its string form reads at a time
};

std::vector<Form> formsHere() {
  using kelpanto::text::Crc32Form;
  std::vector<Form> forms = {
      {"dispatched", kelpanto::text::crc32WidestForm(), crc32Update, kelpanto::text::crc32String,
       256},
      {"slicing", Crc32Form::kSlicing8, crc32Slicing8, kelpanto::text::crc32Slicing8String, 8}};
#if defined(__x86_64__)
  if (kelpanto::text::crc32ClmulUsable()) {
    forms.push_back({"clmul 4x128", Crc32Form::kClmul4x128, kelpanto::text::crc32Clmul,
                     kelpanto::text::crc32ClmulString, 64});
  } else {
    std::cout << "not run here: the PCLMULQDQ form (the processor lacks it)\n";
  }
  if (kelpanto::text::crc32VpclmulUsable()) {
    forms.push_back({"vpclmul 4x512", Crc32Form::kVpclmul4x512, kelpanto::text::crc32Vpclmul,
                     kelpanto::text::crc32VpclmulString, 256});
  } else {
    std::cout << "not run here: the VPCLMULQDQ form (the processor lacks it)\n";
  }
#endif
  return forms;
}

std::vector<unsigned char> randomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<unsigned char> bytes(size);
  for (auto& byte : bytes) byte = static_cast<unsigned char>(random());
  return bytes;
}

TEST(Crc32, FastFormsAgreeWithTableForEveryLengthAndAlignment) {
  const std::vector<unsigned char> data = randomBytes(70000, 7);
  for (const Form& form : formsHere()) {
    for (std::size_t offset = 0; offset < 64; ++offset) {
      for (std::size_t size :
           {0,   1,   7,   8,   15,  16,  31,  63,  64,  65,  79,   80,   127,  128,
            129, 143, 191, 192, 255, 256, 257, 511, 512, 513, 1000, 4097, 65536}) {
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

// Random bytes with no NUL among them, as a string's body.
std::vector<unsigned char> randomText(std::size_t size, unsigned seed) {
  std::vector<unsigned char> text = randomBytes(size, seed);
  for (auto& byte : text) byte = byte == 0 ? 0x80 : byte;
  return text;
}

// The string forms find the end themselves, so every way the NUL can fall
// matters: before the first aligned block, in it, in any later block at any
// byte. Every start offset within a form's aligned block with every length
// up to past three of the widest blocks, and longer strings at a few offsets.
TEST(Crc32, StringFormsAgreeWithTableForEveryLengthAndAlignment) {
  std::vector<unsigned char> buffer = randomText(6000 + 512, 11);
  // The buffer's own alignment is unknown: start from a 256-byte boundary in it.
  const std::size_t base = (256 - reinterpret_cast<std::uintptr_t>(buffer.data()) % 256) % 256;
  auto check = [&](const Form& form, std::size_t offset, std::size_t maxSize) {
    unsigned char* text = buffer.data() + base + offset;
    std::uint32_t expected = kCrc32Start;
    for (std::size_t size = 0; size <= maxSize; ++size) {
      const unsigned char kept = text[size];
      text[size] = 0;
      const std::uint32_t got = form.string(kCrc32Start, reinterpret_cast<const char*>(text));
      text[size] = kept;
      if (got != expected) {
        ADD_FAILURE() << form.name << " offset " << offset << " size " << size;
        return;
      }
      expected = crc32Reference(expected, text + size, 1);
    }
  };
  for (const Form& form : formsHere()) {
    // The dispatched call is one of the others; the public call's test
    // below covers the dispatch itself.
    if (form.string == kelpanto::text::crc32String) continue;
    for (std::size_t offset = 0; offset < std::max<std::size_t>(form.aligned, 16); ++offset)
      check(form, offset, 800);
    for (std::size_t offset : {0, 1, 15, 16, 63, 64, 200, 255}) check(form, offset, 5500);
  }
}

TEST(Crc32, StringFormsTakeAnyStartRegister) {
  std::vector<unsigned char> text = randomText(3000, 13);
  for (const Form& form : formsHere()) {
    for (std::size_t size : {0, 5, 100, 300, 2999}) {
      const unsigned char kept = text[size];
      text[size] = 0;
      for (std::uint32_t start : {0u, 1u, 0x80000000u, 0x12345678u}) {
        SCOPED_TRACE(testing::Message() << form.name << " size " << size << " start " << start);
        EXPECT_EQ(form.string(start, reinterpret_cast<const char*>(text.data())),
                  crc32Reference(start, text.data(), size));
      }
      text[size] = kept;
    }
  }
}

// Puts the dispatcher's widest choice back when a test has forced another.
struct ChosenFormRestorer {
  ~ChosenFormRestorer() { kelpanto::text::crc32UseForm(kelpanto::text::crc32WidestForm()); }
};

// The public call goes through whichever form is chosen; each gives the same.
TEST(Crc32, PublicCallGivesTheSameThroughEveryForm) {
  ChosenFormRestorer restore;
  std::vector<unsigned char> text = randomText(5000, 17);
  text.push_back(0);
  const char* whole = reinterpret_cast<const char*>(text.data());
  const std::uint32_t expected = crc32Reference(kCrc32Start, text.data(), 5000);
  for (const Form& form : formsHere()) {
    ASSERT_TRUE(kelpanto::text::crc32UseForm(form.choice)) << form.name;
    EXPECT_EQ(KELCRC32(whole), expected) << form.name;
    EXPECT_EQ(KELCRC32(whole + 4999), crc32Reference(kCrc32Start, text.data() + 4999, 1));
    EXPECT_EQ(KELCRC32("123456789"), 0x340BC6D9u) << form.name;
  }
}

// Strings that end right at an unreadable page: the NUL is the last readable
// byte, so any load past the block that holds it faults. Every start in the
// page, from a string filling it to the empty one.
TEST(Crc32, StringFormsNeverReadPastThePageOfTheNul) {
  const long pageSize = sysconf(_SC_PAGESIZE);
  ASSERT_GT(pageSize, 0);
  const std::size_t page = static_cast<std::size_t>(pageSize);
  void* mapped =
      mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(mapped, MAP_FAILED);
  auto* bytes = static_cast<unsigned char*>(mapped);
  ASSERT_EQ(mprotect(bytes + page, page, PROT_NONE), 0);
  const std::vector<unsigned char> text = randomText(page, 19);
  std::memcpy(bytes, text.data(), page - 1);
  bytes[page - 1] = 0;
  for (const Form& form : formsHere()) {
    for (std::size_t start = 0; start < page; ++start) {
      const std::uint32_t got =
          form.string(kCrc32Start, reinterpret_cast<const char*>(bytes + start));
      const std::uint32_t expected = crc32Reference(kCrc32Start, bytes + start, page - 1 - start);
      if (got != expected) {
        ADD_FAILURE() << form.name << " start " << start;
        break;
      }
    }
  }
  munmap(mapped, 2 * page);
}

}  // namespace
