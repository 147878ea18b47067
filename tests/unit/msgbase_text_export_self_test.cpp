// The export never writes onto the message it reads, and leaves an output
// that is no file of its own (a device, or a link to one) where it is.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kelpanto.h"
#include "test_support.h"

namespace {

using kelpanto::testing::readFile;
using kelpanto::testing::TempDir;
using kelpanto::testing::writeFile;

// A header of 190 bytes and a body of one line.
std::string message() { return std::string(190, 'h') + "Hello\r" + '\0'; }

TEST(TextExportOntoItself, RefusedByEveryNameAndTheMessageStays) {
  TempDir dir;
  std::string msg = dir.file("1.msg");
  writeFile(msg, message());
  std::filesystem::create_hard_link(msg, dir.file("hard.msg"));
  std::filesystem::create_symlink("1.msg", dir.file("soft.msg"));
  std::filesystem::create_symlink("soft.msg", dir.file("chain.msg"));
  const std::string outputs[] = {msg, dir.file("hard.msg"), dir.file("soft.msg"),
                                 dir.file("chain.msg"), dir.path().string() + "/./1.msg"};
  for (const std::string& out : outputs) {
    for (int keep : {0, 1}) {
      SCOPED_TRACE(out + (keep ? " keeping kludges" : ""));
      EXPECT_EQ(KELWRITEMSGTOFILE(msg.c_str(), out.c_str(), keep), KELWRITEMSGTOFILE_FAILED);
      EXPECT_EQ(readFile(msg), message());
      EXPECT_TRUE(std::filesystem::is_symlink(dir.file("soft.msg")));
    }
  }
  // Through a link the message is read as always.
  EXPECT_EQ(KELWRITEMSGTOFILE(dir.file("soft.msg").c_str(), dir.file("out.txt").c_str(), 0),
            KELWRITEMSGTOFILE_WRITTEN);
  EXPECT_EQ(readFile(dir.file("out.txt")), std::string("Hello\r\n") + '\0');
}

TEST(TextExportOntoItself, ALinkToADeviceAsOutputStays) {
  TempDir dir;
  std::string msg = dir.file("1.msg");
  writeFile(msg, message());
  std::string out = dir.file("null.txt");
  std::filesystem::create_symlink("/dev/null", out);
  EXPECT_EQ(KELWRITEMSGTOFILE(msg.c_str(), out.c_str(), 0), KELWRITEMSGTOFILE_FAILED);
  EXPECT_TRUE(std::filesystem::is_symlink(out));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
}

}  // namespace
