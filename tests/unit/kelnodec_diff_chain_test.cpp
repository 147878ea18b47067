// kelnodec's weekly chain under faults: whatever call fails while a new
// list is made (a full disk while writing it above all), no part of a list
// lies under a list's name, no new file is left beside it, and the index
// is changed only when a good new list was made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fault_sweep.h"
#include "kelnodec/diff_chain.h"
#include "nodelist/nodelist_compiler.h"
#include "platform/platform.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace kelpanto;
using kelpanto::testing::crc16Xmodem;
using kelpanto::testing::Fault;
using kelpanto::testing::FaultSweep;
using kelpanto::testing::namesIn;
using kelpanto::testing::readFile;
using kelpanto::testing::sweepEveryCall;
using kelpanto::testing::TempDir;
using kelpanto::testing::writeFile;
using platform::Operations;
using platform::ScopedOperation;

std::string weekList(int day, int node) {
  std::string body =
      "Zone,2,Z2,Here,Zed,-Unpublished-,300,CM\r\n"
      "Host,20,H20,Here,Hal,-Unpublished-,300\r\n"
      "," +
      std::to_string(node) + ",N,Here,Sam,-Unpublished-,300\r\n";
  char first[96];
  std::snprintf(first, sizeof first,
                ";A Nodelist for Friday, December 5, 2027 -- Day number %03d : %05u\r\n", day,
                static_cast<unsigned>(crc16Xmodem(body)));
  return first + body + "\x1A";
}

std::string firstLine(const std::string& list) { return list.substr(0, list.find("\r\n")); }

class DiffChainFaults : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile(list_, kOld);
    writeFile(dir_.file("NODEDIFF.346"), firstLine(kOld) + "\r\nD1\r\nA1\r\n" + firstLine(kNew) +
                                             "\r\nC2\r\nD1\r\nA1\r\n" +
                                             ",7,N,Here,Sam,-Unpublished-,300\r\n");
  }

  // What kelnodec does for a base name: the chain, then the index from the
  // newest good list, unless nothing good was made.
  bool update() {
    kelnodec::DiffChain chain = kelnodec::applyWeeklyDiffs(list_);
    warning_ = chain.warning;
    if (chain.madeNothing()) return false;
    std::vector<std::string> messages;
    nodelist::CompileSummary summary;
    std::string error;
    return nodelist::compileNodelists(index_, {chain.newestList}, &messages, &summary, &error) ==
           nodelist::CompileStatus::ok;
  }

  const std::string kOld = weekList(339, 1);
  const std::string kNew = weekList(346, 7);
  TempDir dir_;
  std::string list_ = dir_.file("NODELIST.339");
  std::string made_ = dir_.file("NODELIST.346");
  std::string index_ = dir_.file("nodelist.idx");
  std::string warning_;
};

TEST_F(DiffChainFaults, AFullDiskWhileWritingTheListLeavesNoListAndTheOldIndex) {
  writeFile(index_, "the old index");
  {
    ScopedOperation full(
        &Operations::writeFile, +[](int, const void*, std::size_t) -> long { return -ENOSPC; });
    EXPECT_FALSE(update());
  }
  EXPECT_NE(warning_.find("NODELIST.346"), std::string::npos) << warning_;
  EXPECT_NE(warning_.find("No space left"), std::string::npos) << warning_;
  EXPECT_EQ(readFile(index_), "the old index");
  EXPECT_EQ(namesIn(dir_.path()),
            (std::vector<std::string>{"NODEDIFF.346", "NODELIST.339", "nodelist.idx"}));
  // With room again the same run makes the list and the index.
  EXPECT_TRUE(update()) << warning_;
  EXPECT_EQ(readFile(made_), kNew);
}

TEST_F(DiffChainFaults, EveryCallFailedOnceLeavesWholeListsOrNone) {
  ASSERT_TRUE(update()) << warning_;
  const std::string fresh = readFile(index_);
  for (Fault fault : {Fault::error, Fault::interrupted}) {
    int runs = sweepEveryCall([&](int n) {
      fs::remove(made_);
      writeFile(index_, "the old index");
      FaultSweep sweep(n, fault);
      bool updated = update();
      std::string what = "call " + std::to_string(n) + " (" + sweep.struckEntry() + ")";
      if (fault == Fault::interrupted) {
        EXPECT_TRUE(updated) << what << " " << warning_;
      }
      if (fs::exists(made_)) {
        EXPECT_EQ(readFile(made_), kNew) << what;
      }
      std::string index = readFile(index_);
      EXPECT_TRUE(index == "the old index" || index == fresh) << what;
      // The index changes only when the week's list was made.
      if (index == fresh) {
        EXPECT_TRUE(fs::exists(made_)) << what;
      }
      if (updated) {
        EXPECT_EQ(index, fresh) << what;
      }
      std::vector<std::string> left = namesIn(dir_.path());
      std::erase(left, "NODELIST.346");
      EXPECT_EQ(left, (std::vector<std::string>{"NODEDIFF.346", "NODELIST.339", "nodelist.idx"}))
          << what;
      return sweep.struck();
    });
    EXPECT_GE(runs, 10);
  }
}

}  // namespace
