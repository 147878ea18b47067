// Messages made of random bytes with kludge markers sprinkled in: whatever a
// file holds, reading and exporting it must stay inside their buffers (the
// sanitizer build watches) and give a defined answer.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "kelpanto.h"
#include "msgbase/message_reader.h"
#include "msgbase/text_export.h"
#include "test_support.h"

namespace {

using namespace kelpanto;

std::string randomMessage(std::mt19937& random) {
  static const char* const kPieces[] = {"\x01INTL ",
                                        "\x01MSGID: ",
                                        "\x01"
                                        "FLAGS ",
                                        "\x01"
                                        "FMPT ",
                                        "\x01TOPT ",
                                        "\x01PID:",
                                        "\r",
                                        "\n",
                                        "\r\n",
                                        "2:50/7.1 ",
                                        "99999999999",
                                        " ",
                                        "\x01",
                                        "-",
                                        "PVT DIR"};
  std::uniform_int_distribution<int> sizes(0, 70000);
  std::size_t size = static_cast<std::size_t>(sizes(random));
  std::string text;
  while (text.size() < size) {
    if (random() % 3 == 0)
      text += kPieces[random() % (sizeof kPieces / sizeof kPieces[0])];
    else
      text += static_cast<char>(random() % 256);
  }
  text.resize(size);
  return text;
}

TEST(RandomMessages, ReadAndExportWithoutFault) {
  kelpanto::testing::TempDir dir;
  std::mt19937 random(2026);
  const std::string message = dir.file("1.msg");
  const std::string out = dir.file("out.txt");
  for (int round = 0; round < 300; ++round) {
    std::string bytes = randomMessage(random);
    kelpanto::testing::writeFile(message, bytes);
    msgbase::MessageView view;
    msgbase::ReadStatus status = msgbase::readMessageView(message.c_str(), &view, {});
    EXPECT_EQ(status, bytes.size() < msgbase::kHeaderSize ? msgbase::ReadStatus::cannotOpen
                                                          : msgbase::ReadStatus::ok);
    char to[37], from[37], subject[73], msgId[50], pid[100], dest[24], orig[24], attr[32];
    int32_t rc = KELMSGINFO(message.c_str(), to, from, subject, msgId, pid, dest, orig, attr);
    EXPECT_EQ(rc, static_cast<int32_t>(status));
    if (rc == 0) {
      EXPECT_LE(std::string(msgId).size(), 49u);
      EXPECT_LE(std::string(pid).size(), 99u);
      EXPECT_LE(std::string(attr).size(), 31u);
    }
    EXPECT_EQ(KELWRITEMSGTOFILE(message.c_str(), out.c_str(), static_cast<int32_t>(round % 2)), 0);
  }
}

}  // namespace
