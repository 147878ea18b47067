// Texts the report takes from the system (program paths, mount points, file
// system types) cannot end a line of the message or start a kludge line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kelpanto.h"
#include "platform/platform.h"
#include "system/report_blocks.h"
#include "system/report_text.h"
#include "system/system_report.h"
#include "system/system_text.h"
#include "test_support.h"

namespace {

using namespace kelpanto;
using platform::MountedFileSystem;
using platform::Operations;
using platform::ProcessInfo;
using platform::ScopedOperation;

// The bytes that would reach the message as they are, and what each becomes.
const std::string kHostile = std::string(
                                 "a\r\x01TOPT 77\r\x01"
                                 "FLAGS DIR IMM\nb") +
                             '\0' + "c";
const std::string kMended = "a??TOPT 77??FLAGS DIR IMM?b?c";

TEST(SystemTexts, LineEndsNulAndKludgeMarkersBecomeQuestionMarks) {
  struct Row {
    std::string given, shown;
  } rows[] = {
      {"/usr/bin/sleep", "/usr/bin/sleep"},
      {kHostile, kMended},
      {std::string("\0\x01\r\n", 4), "????"},
      {"tab\tand \x1b stay", "tab\tand \x1b stay"},  // only what breaks the message's lines
      {"", ""},
  };
  for (const Row& row : rows) EXPECT_EQ(system::systemText(row.given), row.shown);
}

std::vector<MountedFileSystem> hostileMounts;
std::vector<ProcessInfo> hostileProcesses;

TEST(SystemTexts, NoneReachesTheReportOrTheMessage) {
  hostileMounts = {{"/mnt/" + kHostile, "ext4" + kHostile}};
  ProcessInfo process;
  process.pid = 7;
  process.program = "/tmp/" + kHostile;
  hostileProcesses = {process};
  ScopedOperation<int (*)(std::vector<MountedFileSystem>*)> mounts(
      &Operations::listMounts, [](std::vector<MountedFileSystem>* m) {
        *m = hostileMounts;
        return 0;
      });
  ScopedOperation<int (*)(std::vector<ProcessInfo>*)> processes(&Operations::listProcesses,
                                                                [](std::vector<ProcessInfo>* p) {
                                                                  *p = hostileProcesses;
                                                                  return 0;
                                                                });
  std::vector<char> buffer(system::kReportBufferSize);
  system::ReportText report(buffer);
  ASSERT_TRUE(system::buildSystemReport(report));
  std::string text(report.text());
  EXPECT_NE(text.find("Drive /mnt/" + kMended + " (ext4" + kMended + ")\r"), std::string::npos)
      << text;
  EXPECT_NE(text.find(" /tmp/" + kMended + "\r"), std::string::npos) << text;
  EXPECT_EQ(text.find('\x01'), std::string::npos);
  EXPECT_EQ(text.find('\n'), std::string::npos);

  // Mailed, the message keeps its route: no TOPT or FLAGS of the planted text.
  kelpanto::testing::TempDir dir;
  ASSERT_EQ(KELPANTOSENDSYSINFO(dir.path().c_str(), 0, "2:50/20 2:50/7 P"),
            KELPANTOSENDSYSINFO_MAILED);
  char to[37], from[37], subject[73], msgId[50], pid[100], dest[24], orig[24], attributes[32];
  std::string message = dir.file("1.msg");
  ASSERT_EQ(KELMSGINFO(message.c_str(), to, from, subject, msgId, pid, dest, orig, attributes),
            KELMSGINFO_READ);
  std::string bytes = kelpanto::testing::readFile(message);
  EXPECT_EQ(bytes.find("\x01TOPT"), std::string::npos);
  EXPECT_EQ(bytes.find("\x01"
                       "FLAGS"),
            std::string::npos);
  EXPECT_STREQ(dest, "2:50/20");
  EXPECT_STREQ(attributes, "P");
}

}  // namespace
