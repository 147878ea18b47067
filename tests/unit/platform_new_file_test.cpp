// writeNewFile: a file of the caller's own making, put in place whole or
// not at all, never through a link and, when asked, never over anything.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "fault_sweep.h"
#include "platform/whole_file.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using kelpanto::platform::ExistingEntry;
using kelpanto::platform::writeNewFile;
using kelpanto::testing::Fault;
using kelpanto::testing::FaultSweep;
using kelpanto::testing::namesIn;
using kelpanto::testing::readFile;
using kelpanto::testing::sweepEveryCall;
using kelpanto::testing::TempDir;
using kelpanto::testing::writeFile;

enum class Before { nothing, file, link, folder };

struct Case {
  const char* name;
  Before before;
  ExistingEntry existing;
  int answer;
};

TEST(WriteNewFile, EachEntryGetsItsAnswer) {
  const Case kCases[] = {
      {"new name", Before::nothing, ExistingEntry::refuse, 0},
      {"new name, replacing", Before::nothing, ExistingEntry::replace, 0},
      {"file, refusing", Before::file, ExistingEntry::refuse, -EEXIST},
      {"file, replacing", Before::file, ExistingEntry::replace, 0},
      {"link, refusing", Before::link, ExistingEntry::refuse, -ELOOP},
      {"link, replacing", Before::link, ExistingEntry::replace, -ELOOP},
      {"folder, replacing", Before::folder, ExistingEntry::replace, -EINVAL},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = dir.file("NODELIST.008");
    writeFile(dir.file("victim"), "victim");
    if (c.before == Before::file) writeFile(path, "old");
    if (c.before == Before::link) fs::create_symlink(dir.file("victim"), path);
    if (c.before == Before::folder) fs::create_directory(path);
    std::string problem;
    EXPECT_EQ(writeNewFile(path, "new", c.existing, &problem), c.answer) << problem;
    EXPECT_EQ(readFile(dir.file("victim")), "victim");
    if (c.answer == 0) {
      EXPECT_EQ(readFile(path), "new");
    } else {
      EXPECT_NE(problem.find(path), std::string::npos) << problem;
      EXPECT_EQ(problem.find(".tmp"), std::string::npos) << problem;
      if (c.before == Before::file) {
        EXPECT_EQ(readFile(path), "old");
      }
      if (c.before == Before::link) {
        EXPECT_TRUE(fs::is_symlink(path));
      }
    }
    EXPECT_EQ(namesIn(dir.path()).size(), 2u);  // victim and the name: no new file left
  }
}

// Every call failed once: the name holds nothing or the whole file, and no
// new file is left beside it.
TEST(WriteNewFile, EveryFaultLeavesNothingOrTheWholeFile) {
  TempDir dir;
  std::string path = dir.file("NODELIST.008");
  const std::string bytes(100000, 'n');
  for (Fault fault : {Fault::error, Fault::interrupted}) {
    int runs = sweepEveryCall([&](int n) {
      fs::remove(path);
      FaultSweep sweep(n, fault);
      int rc = writeNewFile(path, bytes, ExistingEntry::refuse);
      std::string what = "call " + std::to_string(n) + " " + sweep.struckEntry();
      std::vector<std::string> left = namesIn(dir.path());
      if (rc == 0 || fault == Fault::interrupted) {
        EXPECT_EQ(rc, 0) << what;
        EXPECT_EQ(readFile(path), bytes) << what;
      } else if (fs::exists(path)) {
        // Only the folder's sync came after the rename.
        EXPECT_EQ(readFile(path), bytes) << what;
        EXPECT_EQ(sweep.struckEntry(), "syncDirectory") << what;
      }
      EXPECT_LE(left.size(), 1u) << what;
      return sweep.struck();
    });
    EXPECT_GE(runs, 3);  // the sweep reached the open, the write and the sync at least
  }
}

}  // namespace
