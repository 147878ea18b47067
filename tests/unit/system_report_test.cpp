#include "system/system_report.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "kelpanto.h"
#include "msgbase/msgid_sequencer.h"
#include "platform/platform.h"
#include "system/report_blocks.h"
#include "system/report_text.h"
#include "test_support.h"

namespace {

using namespace kelpanto;
using kelpanto::testing::readFile;
using kelpanto::testing::TempDir;
using platform::FileSystemSpace;
using platform::MountedFileSystem;
using platform::Operations;
using platform::ProcessInfo;
using platform::ScopedOperation;
using platform::SystemValues;
using system::ReportText;

// The machine the fakes describe; each test sets what it needs.
struct FakeMachine {
  bool valuesFail = false;
  int valueQueries = 0;
  SystemValues values;
  bool mountsFail = false;
  std::vector<MountedFileSystem> mounts;
  std::vector<std::pair<std::string, FileSystemSpace>> spaces;  // the others fail
  bool processesFail = false;
  std::vector<ProcessInfo> processes;
};
FakeMachine machine;

class FakePlatform {
 public:
  FakePlatform() { machine = FakeMachine{}; }

 private:
  ScopedOperation<int (*)(SystemValues*)> values_{&Operations::querySystemValues,
                                                  [](SystemValues* v) {
                                                    ++machine.valueQueries;
                                                    if (machine.valuesFail) return -EIO;
                                                    *v = machine.values;
                                                    return 0;
                                                  }};
  ScopedOperation<int (*)(std::vector<MountedFileSystem>*)> mounts_{
      &Operations::listMounts, [](std::vector<MountedFileSystem>* m) {
        if (machine.mountsFail) return -EACCES;
        *m = machine.mounts;
        return 0;
      }};
  ScopedOperation<int (*)(const char*, FileSystemSpace*)> space_{
      &Operations::queryFileSystemSpace, [](const char* mountPoint, FileSystemSpace* s) {
        for (const auto& [point, space] : machine.spaces)
          if (point == mountPoint) {
            *s = space;
            return 0;
          }
        return -ENOMEDIUM;
      }};
  ScopedOperation<int (*)(std::vector<ProcessInfo>*)> processes_{&Operations::listProcesses,
                                                                 [](std::vector<ProcessInfo>* p) {
                                                                   if (machine.processesFail)
                                                                     return -ENOMEM;
                                                                   *p = machine.processes;
                                                                   return 0;
                                                                 }};
};

ProcessInfo process(std::uint32_t pid, std::uint32_t parent) {
  ProcessInfo p;
  p.pid = pid;
  p.parentPid = parent;
  p.session = 1;
  p.threads = 1;
  p.priority = 0x0200;
  p.program = "p" + std::to_string(pid);
  return p;
}

std::vector<std::string> lines(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\r') {
      out.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  if (start < text.size()) out.emplace_back(text.substr(start));
  return out;
}

// The tree as the report shows it: "pid@indent" per process line, in order.
std::string treeOf(std::string_view text) {
  std::string tree;
  for (const std::string& line : lines(text)) {
    if (line.size() < 41 || line[0] != ' ' || line.find("------") == 0) continue;
    std::size_t pid = std::stoul(line.substr(0, 5));
    std::size_t indent = line.find_first_not_of(' ', 40) - 40;
    tree += (tree.empty() ? "" : " ") + std::to_string(pid) + "@" + std::to_string(indent);
  }
  return tree;
}

std::string treeFor(const std::vector<ProcessInfo>& processes) {
  std::vector<char> buffer(system::kReportBufferSize);
  ReportText report(buffer);
  system::appendProcessTree(report, processes);
  return treeOf(report.text());
}

TEST(ReportText, PiecesGoInWholeAndTheClosingAlwaysFits) {
  char buffer[20];
  std::memset(buffer, 'x', sizeof buffer);
  ReportText report(buffer);
  EXPECT_TRUE(report.append("line one\r"));  // 9 of the 13 the closing leaves
  EXPECT_FALSE(report.append("line two\r"));
  EXPECT_TRUE(report.full());
  EXPECT_FALSE(report.append("x\r"));  // once full, later pieces stay out too
  report.close();
  EXPECT_EQ(report.text(), "line one\r\r---\r\r");
  EXPECT_EQ(buffer[report.text().size()], 0);

  char exact[9 + 6 + 1];
  ReportText fits(exact);
  EXPECT_TRUE(fits.append("line one\r"));
  fits.close();
  EXPECT_EQ(std::string(exact), "line one\r\r---\r\r");
}

TEST(SystemReport, SystemValuesBlock) {
  SystemValues v{260, 16, 8, 4, 3, 1, 3, 32, 248, 4096, 20, 45, 0, 123456789, 310};
  std::vector<char> buffer(1000);
  ReportText report(buffer);
  system::appendSystemValues(report, v);
  EXPECT_EQ(report.text(),
            "Max pathname      -      260\r"
            "Max text sessions -       16\r"
            "Max PM sessions   -        8\r"
            "Max DOS sessions  -        4\r"
            "Boot drive        -        C\r"
            "Priority          -  dynamic\r"
            "Max wait          -        3\r"
            "Min slice         -       32\r"
            "Max slice         -      248\r"
            "Page size         -     4096\r"
            "OS version        - 20.45 (rev 0)\r"
            "Up time           - 1d 10:17:36.789\r"
            "Timer interval    -       31 ms\r");

  // A host without drive letters, a fixed priority, a value past 2^31.
  SystemValues linux{4096, 0, 0, 0, 0, 0, 0, 0, 0, 4096, 6, 1, 76, 0, 40};
  linux.maxWait = 3000000000u;
  std::vector<char> other(1000);
  ReportText second(other);
  system::appendSystemValues(second, linux);
  std::vector<std::string> l = lines(second.text());
  EXPECT_EQ(l[4], "Boot drive        -        0");
  EXPECT_EQ(l[5], "Priority          - absolute");
  EXPECT_EQ(l[6], "Max wait          - 3000000000");
  EXPECT_EQ(l[10], "OS version        - 6.1 (rev 76)");
  EXPECT_EQ(l[12], "Timer interval    -        4 ms");
}

TEST(SystemReport, TimeTexts) {
  struct {
    std::uint64_t ms;
    const char* text;
  } upTimes[] = {
      {0, "0d 00:00:00.000"},
      {123456789, "1d 10:17:36.789"},
      {86399999, "0d 23:59:59.999"},
      // Past the 49.7 days where a 32-bit millisecond counter wraps.
      {4294967296ull, "49d 17:02:47.296"},
      {400ull * 86400000 + 1, "400d 00:00:00.001"},
  };
  for (const auto& c : upTimes) EXPECT_EQ(system::upTimeText(c.ms), c.text) << c.ms;

  struct {
    std::uint64_t ticks;
    const char* text;
  } cpuTimes[] = {
      {0, "0:00.00"},
      {1234, "0:38.56"},
      {1920, "1:00.00"},
      {31, "0:00.96"},
      {1919, "0:59.96"},
      {32 * 3600, "60:00.00"},
      {0x100000000ull, "2236962:08.00"},  // wider than 32 bits
  };
  for (const auto& c : cpuTimes) EXPECT_EQ(system::cpuTimeText(c.ticks), c.text) << c.ticks;
}

TEST(SystemReport, ProcessLineColumns) {
  ProcessInfo p{12, 1, 2, 3, 0x0200, 1234, "C:\\TOOLS\\EDIT.EXE"};
  EXPECT_EQ(system::processLine(p, 2),
            "   12      1   02     3 0200    0:38.56   C:\\TOOLS\\EDIT.EXE\r");
  ProcessInfo top{1, 0, 0x1a2b, 12, 0x1F, 0, "/sbin/init"};
  EXPECT_EQ(system::processLine(top, 0), "    1      0   1A2B    12 001F    0:00.00 /sbin/init\r");
  // Linux process ids pass 99999: the field grows.
  ProcessInfo wide{4194303, 4194302, 7, 1, 0x0200, 0, "x"};
  EXPECT_EQ(system::processLine(wide, 4), "4194303  4194302   07     1 0200    0:00.00     x\r");
}

TEST(SystemReport, DrivesBlock) {
  FakePlatform fake;
  machine.mounts = {{"/", "ext4"}, {"/media/cdrom", "iso9660"}, {"/data", "xfs"}};
  machine.spaces = {{"/", {4096, 1073741824, 536870912}},
                    {"/data", {4096, 5ull << 40, (5ull << 40) - 4096}}};
  std::vector<char> buffer(1000);
  ReportText report(buffer);
  system::appendDrives(report);
  EXPECT_EQ(report.text(),
            "Drive / (ext4)\r"
            "    Cluster size  -        4096 \r"
            "    Disk size     -  1073741824 \r"
            "    Free space    -   536870912 \r"
            "Drive /media/cdrom (iso9660)\r"
            "Drive /data (xfs)\r"
            "    Cluster size  -        4096 \r"
            "    Disk size     -  5497558138880 \r"
            "    Free space    -  5497558134784 \r");

  machine.mountsFail = true;
  std::vector<char> other(1000);
  ReportText none(other);
  system::appendDrives(none);
  EXPECT_EQ(none.text(), "");
}

TEST(SystemReport, BlocksInOrderAndWithoutProcessListWhenTheQueryFails) {
  FakePlatform fake;
  machine.values.pageSize = 4096;
  machine.mounts = {{"/", "ext4"}};
  machine.spaces = {{"/", {512, 1024, 512}}};
  machine.processes = {process(1, 0)};
  std::vector<char> buffer(system::kReportBufferSize);
  ReportText report(buffer);
  ASSERT_TRUE(system::buildSystemReport(report));
  std::string text(report.text());
  std::size_t drives = text.find("Drive / (ext4)\r");
  std::size_t list = text.find(
      "\r\r Process list\r\r PID    PPID  SESS THRD PRIO    TIME    PROGRAM\r"
      "------ ------ ---- ---- ---- ---------- ------->\r"
      "    1      0   01     1 0200    0:00.00 p1\r");
  ASSERT_NE(drives, std::string::npos);
  ASSERT_NE(list, std::string::npos);
  EXPECT_EQ(text.find("Max pathname"), 0u);
  EXPECT_LT(drives, list);
  EXPECT_TRUE(text.ends_with("p1\r\r---\r\r")) << text;
  EXPECT_EQ(text.find('\n'), std::string::npos);

  machine.processesFail = true;
  std::vector<char> other(system::kReportBufferSize);
  ReportText without(other);
  ASSERT_TRUE(system::buildSystemReport(without));
  EXPECT_TRUE(without.text().ends_with("    Free space    -         512 \r\r---\r\r"));
  EXPECT_EQ(without.text().find("Process list"), std::string::npos);
}

TEST(ProcessTree, ChildrenBelowParentsInListOrder) {
  // 7 comes before its parent 5 in the list, yet is printed below it.
  EXPECT_EQ(treeFor({process(1, 0), process(7, 5), process(5, 1), process(6, 1), process(2, 0),
                     process(8, 2)}),
            "1@0 5@2 7@4 6@2 2@0 8@2");
}

TEST(ProcessTree, ProcessesWhoseParentEndedFollowAsRoots) {
  // 40's parent 99 has ended; 41 is its child.
  EXPECT_EQ(treeFor({process(1, 0), process(40, 99), process(3, 1), process(41, 40)}),
            "1@0 3@2 40@0 41@2");
}

TEST(ProcessTree, RootOfTheOuterPassCanAppearTwice) {
  // 20 is printed as a root (its parent 30 is not reachable from 0), and
  // again below 30, which comes later and is a root too because its own
  // parent has ended: the outer pass sets the mark of 20 back after it.
  EXPECT_EQ(treeFor({process(1, 0), process(20, 30), process(30, 99)}), "1@0 20@0 30@0 20@2");
  // The outer pass sets every mark it passes back, so 21, printed below 20
  // before, comes again below the second 20.
  EXPECT_EQ(treeFor({process(20, 30), process(21, 20), process(30, 99)}),
            "20@0 21@2 30@0 20@2 21@4");
}

TEST(ProcessTree, CyclesAndSelfParentsEnd) {
  EXPECT_EQ(treeFor({process(5, 6), process(6, 5)}), "5@0 6@2 5@4");
  EXPECT_EQ(treeFor({process(9, 9)}), "9@0 9@2");
}

TEST(ProcessTree, DeepTreeIsCutAtALineEndWithinTheBuffer) {
  std::vector<ProcessInfo> chain;
  for (std::uint32_t pid = 1; pid <= 20000; ++pid) chain.push_back(process(pid, pid - 1));
  FakePlatform fake;
  machine.processes = chain;
  std::vector<char> buffer(system::kReportBufferSize);
  ReportText report(buffer);
  ASSERT_TRUE(system::buildSystemReport(report));
  std::string_view text = report.text();
  EXPECT_LT(text.size(), system::kReportBufferSize);
  ASSERT_TRUE(text.ends_with("\r\r---\r\r"));
  std::vector<std::string> all = lines(text.substr(0, text.size() - 6));
  const std::string& last = all.back();
  std::size_t pid = std::stoul(last.substr(0, 5));
  EXPECT_GT(pid, 100u);
  EXPECT_EQ(last, system::processLine(chain[pid - 1], 2 * (pid - 1)).substr(0, last.size()));
  EXPECT_EQ(last.size() + 1, system::processLine(chain[pid - 1], 2 * (pid - 1)).size());
}

TEST(ProcessTree, WideTableIsCutAtALineEnd) {
  FakePlatform fake;
  for (std::uint32_t pid = 1; pid <= 5000; ++pid) machine.processes.push_back(process(pid, 0));
  std::vector<char> buffer(system::kReportBufferSize);
  ReportText report(buffer);
  ASSERT_TRUE(system::buildSystemReport(report));
  std::string_view text = report.text();
  EXPECT_GT(text.size(), system::kReportBufferSize - 60);
  EXPECT_LT(text.size(), system::kReportBufferSize);
  EXPECT_EQ(buffer[text.size()], 0);
  ASSERT_TRUE(text.ends_with("\r\r---\r\r"));
  std::vector<std::string> all = lines(text.substr(0, text.size() - 6));
  EXPECT_EQ(all.back() + "\r", system::processLine(process(std::stoul(all.back()), 0), 0));
}

TEST(SystemReport, RouteSplitsIntoThreeWords) {
  std::string w39(39, 'a'), w40(40, 'a');
  struct {
    const char* route;
    bool ok;
    const char* dest;
    const char* orig;
    const char* letters;
  } cases[] = {
      {"2:50/20 2:50/7 PK", true, "2:50/20", "2:50/7", "PK"},
      {" \t2:50/20\r\n 2:50/7\fPK \t\r\n", true, "2:50/20", "2:50/7", "PK"},
      // A word left over is refused, not dropped: the route was mistyped.
      {" \t2:50/20\r\n 2:50/7\fPK more words", false, "", "", ""},
      {"2:50/20 2:50/7 PL extra", false, "", "", ""},
      {"2:50/20 2:50/7", false, "", "", ""},
      {"2:50/20 2:50/7   ", false, "", "", ""},
      {"", false, "", "", ""},
      {nullptr, false, "", "", ""},
  };
  for (const auto& c : cases) {
    std::optional<system::Route> r = system::splitRoute(c.route);
    ASSERT_EQ(r.has_value(), c.ok) << (c.route ? c.route : "null");
    if (!r) continue;
    EXPECT_EQ(r->destination, c.dest);
    EXPECT_EQ(r->origin, c.orig);
    EXPECT_EQ(r->attributeLetters, c.letters);
  }
  // 39 characters fill a 40-byte field; a 40th is refused, in any of the
  // three words, rather than cut into a route nobody gave.
  EXPECT_TRUE(system::splitRoute(("1:1/1 1:1/2 " + w39).c_str()));
  EXPECT_FALSE(system::splitRoute(("1:1/1 1:1/2 " + w40).c_str()));
  EXPECT_FALSE(system::splitRoute((w40 + " 1:1/2 P").c_str()));
  EXPECT_FALSE(system::splitRoute(("1:1/1 " + w40 + " P").c_str()));
  EXPECT_FALSE(system::splitRoute(("1:1/1 1:1/2 P " + w40).c_str()));  // a fourth word is refused
}

TEST(SystemReport, ResultsComeInTheirOrder) {
  FakePlatform fake;
  std::vector<char> buffer(system::kReportBufferSize);
  // No buffer wins over a bad route, a bad route over the system query.
  machine.valuesFail = true;
  EXPECT_EQ(system::sendSystemReport(".", "one two", {}), system::SysInfoStatus::noMemory);
  EXPECT_EQ(system::sendSystemReport(".", "one two", buffer), system::SysInfoStatus::badRoute);
  EXPECT_EQ(system::sendSystemReport(".", nullptr, buffer), system::SysInfoStatus::badRoute);
  EXPECT_EQ(machine.valueQueries, 0);
  EXPECT_EQ(system::sendSystemReport(".", "1:1/1 1:1/2 P", buffer),
            system::SysInfoStatus::noSystemValues);
  EXPECT_EQ(machine.valueQueries, 1);
}

// The text of a stored message: after the header and the kludge lines, up to
// the NUL that ends the file.
std::string messageText(const std::string& file) {
  std::size_t at = 190;
  while (at < file.size() && file[at] == '\x01') at = file.find('\r', at) + 1;
  return file.substr(at, file.size() - at - 1);
}

TEST(SystemReport, MailedFromSysOpToSysOp) {
  FakePlatform fake;
  machine.values.pageSize = 4096;
  machine.mounts = {{"/", "ext4"}};
  machine.processes = {process(1, 0), process(2, 1)};
  TempDir dir;
  std::vector<char> buffer(system::kReportBufferSize);
  ASSERT_EQ(system::sendSystemReport(dir.path().c_str(), " 2:50/20 2:50/7.1 pk ", buffer),
            system::SysInfoStatus::mailed);
  std::string file = readFile(dir.file("1.msg"));
  ASSERT_GT(file.size(), 190u);
  EXPECT_STREQ(file.c_str(), "SysOp");       // from
  EXPECT_STREQ(file.c_str() + 36, "SysOp");  // to
  EXPECT_STREQ(file.c_str() + 72, "Query SysInfo");
  EXPECT_EQ(file.substr(166, 2), std::string("\x14\x00", 2));  // dest node 20
  EXPECT_EQ(file.substr(186, 2), std::string("\x81\x00", 2));  // Private, KillSent
  EXPECT_NE(file.find("\x01INTL 2:50/20 2:50/7\r"), std::string::npos);
  EXPECT_NE(file.find("\x01"
                      "FMPT 1\r"),
            std::string::npos);
  EXPECT_EQ(file.back(), 0);

  std::vector<char> again(system::kReportBufferSize);
  ReportText expected(again);
  ASSERT_TRUE(system::buildSystemReport(expected));
  EXPECT_EQ(messageText(file), expected.text());
}

// The report goes to the writer as text: it is never tried as a file name,
// so the new message is the only file the mailing opens (beside the MSGID
// sequencer, which the writer asks for its serial).
TEST(SystemReport, IsNeverTriedAsAFileName) {
  FakePlatform fake;
  static std::vector<std::string> opened;
  opened.clear();
  ScopedOperation<int (*)(const char*, platform::OpenMode, unsigned)> open{
      &Operations::openFile, [](const char* path, platform::OpenMode mode, unsigned permissions) {
        if (!std::string_view(path).ends_with(msgbase::kSequencerName)) opened.emplace_back(path);
        return platform::posixOperations().openFile(path, mode, permissions);
      }};
  TempDir dir;
  std::vector<char> buffer(system::kReportBufferSize);
  ASSERT_EQ(system::sendSystemReport(dir.path().c_str(), "2:50/20 2:50/7 P", buffer),
            system::SysInfoStatus::mailed);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], dir.file("1.msg"));
}

TEST(SystemReport, AddressWithoutZoneIsBuiltButNotWritten) {
  FakePlatform fake;
  TempDir dir;
  std::vector<char> buffer(system::kReportBufferSize);
  EXPECT_EQ(system::sendSystemReport(dir.path().c_str(), "50/20 2:50/7 P", buffer),
            system::SysInfoStatus::notWritten);
  EXPECT_EQ(machine.valueQueries, 1);
  EXPECT_EQ(system::sendSystemReport(dir.path().c_str(), "2:50/20 0:50/7 P", buffer),
            system::SysInfoStatus::notWritten);
  EXPECT_EQ(system::sendSystemReport(nullptr, "2:50/20 2:50/7 P", buffer),
            system::SysInfoStatus::notWritten);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));

  // The export answers the same, and refuses a short route before anything.
  EXPECT_EQ(KELPANTOSENDSYSINFO(dir.path().c_str(), 0, "50/20 2:50/7 P"), 4);
  EXPECT_EQ(KELPANTOSENDSYSINFO(dir.path().c_str(), 0, "2:50/20 2:50/7"), 1);
  EXPECT_EQ(KELPANTOSENDSYSINFO(dir.path().c_str(), 0, nullptr), 1);
  machine.valuesFail = true;
  EXPECT_EQ(KELPANTOSENDSYSINFO(dir.path().c_str(), 0, "2:50/20 2:50/7 P"), 3);
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
