// Files, polls and requests into the outbound: the lines written, the
// paths refused, the busy flag, the letter case of existing files, and
// faults in the middle of an append.
#include "outbound/outbound_queue.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "fault_sweep.h"
#include "kelpanto.h"
#include "platform/platform.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using kelpanto::msgbase::FtnAddress;
using kelpanto::platform::Operations;
using kelpanto::platform::ScopedOperation;
using kelpanto::testing::namesIn;
using kelpanto::testing::readFile;
using kelpanto::testing::TempDir;
using kelpanto::testing::writeFile;
using namespace kelpanto::outbound;

// Every test starts with an empty "out" folder, default zone 2 and one real file to queue. The
// usual address 2:5020/1 has the base name 139c0001, since 5020 is 0x139c, and the tests look for
// files of that name.
class OutboundQueue : public ::testing::Test {
 protected:
  OutboundQueue() {
    // The folder has to be there first: queueing into a missing outbound fails and does not make
    // it.
    fs::create_directory(dir_.path() / "out");
    outbound_ = {dir_.file("out"), 2};
    file_ = dir_.file("report.zip");
    // The file must exist, since a path that leads to nothing is refused as badPath.
    writeFile(file_, "payload");
  }
  // Reaches into the default zone's folder. Folders of other zones, such as "out.003", lie beside
  // "out" and are named through dir_.
  std::string out(const std::string& name) const { return dir_.file("out/" + name); }
  // Queues a single path through attachFiles, with defaults for what a test does not care about,
  // and leaves the explanation of a failure in problem_.
  OutboundStatus attach(const std::string& file, FtnAddress address = {2, 5020, 1},
                        Flavour flavour = Flavour::normal,
                        AfterSending after = AfterSending::keep) {
    const std::string files[] = {file};
    return attachFiles(outbound_, address, files, flavour, after, &problem_);
  }

  TempDir dir_;
  Outbound outbound_;
  std::string file_;
  std::string problem_;
};

TEST_F(OutboundQueue, AttachAppendsOneLineEachAndRemovesTheFlag) {
  ASSERT_EQ(attach(file_), OutboundStatus::done) << problem_;
  ASSERT_EQ(attach(file_, {2, 5020, 1}, Flavour::normal, AfterSending::remove),
            OutboundStatus::done);
  ASSERT_EQ(attach(file_, {2, 5020, 1}, Flavour::normal, AfterSending::truncate),
            OutboundStatus::done);
  // The three prefixes in the order of the calls: none for keep, "^" for remove, "#" for truncate.
  EXPECT_EQ(readFile(out("139c0001.flo")), file_ + "\n^" + file_ + "\n#" + file_ + "\n");
  // Comparing the whole listing shows that the busy flag is gone and that no other file was left.
  EXPECT_EQ(namesIn(dir_.file("out")), std::vector<std::string>{"139c0001.flo"});
}

TEST_F(OutboundQueue, SeveralFilesGoInOneCallInTheirOrder) {
  std::string second = dir_.file("second.txt");
  writeFile(second, "2");
  const std::string files[] = {file_, second};
  ASSERT_EQ(attachFiles(outbound_, {2, 5020, 1}, files, Flavour::crash, AfterSending::keep),
            OutboundStatus::done);
  EXPECT_EQ(readFile(out("139c0001.clo")), file_ + "\n" + second + "\n");
}

// "out" alone exists beforehand, so the zone and ".pnt" folders are made on the way. Zone 4095
// gives "fff", net and node 65535 give "ffffffff" and point 65535 gives "0000ffff", the highest
// names there are.
TEST_F(OutboundQueue, OtherZonesAndPointsGetTheirFolders) {
  ASSERT_EQ(attach(file_, {3, 1, 2}), OutboundStatus::done) << problem_;
  ASSERT_EQ(attach(file_, {2, 5020, 1, 7}, Flavour::hold), OutboundStatus::done) << problem_;
  ASSERT_EQ(attach(file_, {4095, 65535, 65535, 65535}, Flavour::immediate), OutboundStatus::done);
  EXPECT_EQ(readFile(dir_.file("out.003/00010002.flo")), file_ + "\n");
  EXPECT_EQ(readFile(out("139c0001.pnt/00000007.hlo")), file_ + "\n");
  EXPECT_EQ(readFile(dir_.file("out.fff/ffffffff.pnt/0000ffff.ilo")), file_ + "\n");
  EXPECT_EQ(attach(file_, {4096, 1, 1}), OutboundStatus::badZone);
  // 4096 in hex is 1000, the folder that four digits would have made.
  EXPECT_FALSE(fs::exists(dir_.file("out.1000")));
}

// binkd never reads OUT.zzz for its default zone: a folder of that name
// that happens to exist is not written to.
TEST_F(OutboundQueue, TheDefaultZoneNeverGoesIntoAZoneFolder) {
  fs::create_directory(dir_.file("out.002"));
  ASSERT_EQ(attach(file_, {2, 1, 1}), OutboundStatus::done);
  EXPECT_TRUE(fs::exists(out("00010001.flo")));
  EXPECT_TRUE(fs::is_empty(dir_.file("out.002")));
}

// Names are matched without regard to case, for the flow file as well as the zone folder. Inside
// the found "OUT.003" there is no flow file yet, so the new one gets the lower-case name.
TEST_F(OutboundQueue, AnExistingFileInAnotherCaseIsAppendedToNotTwinned) {
  writeFile(out("139C0001.FLO"), "/old/line\n");
  fs::create_directory(dir_.file("OUT.003"));
  ASSERT_EQ(attach(file_), OutboundStatus::done);
  ASSERT_EQ(attach(file_, {3, 1, 2}), OutboundStatus::done);
  EXPECT_EQ(readFile(out("139C0001.FLO")), "/old/line\n" + file_ + "\n");
  // This check needs a file system that tells upper from lower case.
  EXPECT_FALSE(fs::exists(out("139c0001.flo")));
  EXPECT_TRUE(fs::exists(dir_.file("OUT.003/00010002.flo")));
  EXPECT_FALSE(fs::exists(dir_.file("out.003")));
}

TEST_F(OutboundQueue, ARelativePathIsWrittenAbsolute) {
  std::string before = fs::current_path().string();
  // The current directory belongs to the whole process. It is put back before the first ASSERT,
  // which would leave the function and strand later tests in this folder.
  fs::current_path(dir_.path());
  OutboundStatus status = attach("./report.zip");
  OutboundStatus plain = attach("report.zip");
  fs::current_path(before);
  ASSERT_EQ(status, OutboundStatus::done) << problem_;
  ASSERT_EQ(plain, OutboundStatus::done) << problem_;
  // Both spellings give the same line, so the "./" is dropped as well.
  EXPECT_EQ(readFile(out("139c0001.flo")), file_ + "\n" + file_ + "\n");
}

TEST_F(OutboundQueue, PathsThatCannotStandOnALineAreRefused) {
  fs::create_directory(dir_.file("folder"));
  // Opening a fifo to read can wait for a writer, so a check that opened the path instead of
  // asking for its type could hang here.
  ASSERT_EQ(::mkfifo(dir_.file("fifo").c_str(), 0600), 0);
  fs::create_symlink(dir_.file("missing"), dir_.file("dangling"));
  // This file and the two after it really exist, so what gets them refused is the name and not a
  // missing file.
  writeFile(file_ + " ", "blank at the end");
  writeFile(dir_.file("a\nb"), "line end inside");
  writeFile(dir_.file("a\rb"), "CR inside");
  // The path of x is 4096 characters with its slash. The one of y is relative and already 5000
  // long before any folder is put in front.
  const std::string rows[] = {
      "",
      file_ + " ",
      file_ + "\t",
      dir_.file("a\nb"),
      dir_.file("a\rb"),
      dir_.file("folder"),
      dir_.file("fifo"),
      dir_.file("missing"),
      dir_.file("dangling"),
      "/" + std::string(4095, 'x'),
      std::string(5000, 'y'),
  };
  for (const std::string& path : rows) {
    EXPECT_EQ(attach(path), OutboundStatus::badPath) << path.substr(0, 80);
    EXPECT_FALSE(problem_.empty());
  }
  // Neither a flow file nor a busy flag may remain from a refused path.
  EXPECT_TRUE(fs::is_empty(dir_.file("out")));
  // One bad file of several: none of them is queued.
  const std::string files[] = {file_, dir_.file("missing")};
  // The good path comes first, so the paths must all be checked before the first line is written.
  EXPECT_EQ(attachFiles(outbound_, {2, 5020, 1}, files, Flavour::normal, AfterSending::keep),
            OutboundStatus::badPath);
  EXPECT_TRUE(fs::is_empty(dir_.file("out")));
}

TEST_F(OutboundQueue, ALinkToAFileIsWrittenAsTheLinkItself) {
  fs::create_symlink(file_, dir_.file("link.zip"));
  ASSERT_EQ(attach(dir_.file("link.zip")), OutboundStatus::done);
  // The target has to exist, as the dangling link above is refused, but the line keeps the link's
  // own name.
  EXPECT_EQ(readFile(out("139c0001.flo")), dir_.file("link.zip") + "\n");
}

// Another program's flag means hands off: nothing is written, and the flag,
// though no process of that id may live, stays where it is.
TEST_F(OutboundQueue, ABusyNodeIsLeftAsItWas) {
  writeFile(out("139c0001.bsy"), "99999999\n");
  writeFile(out("139c0001.flo"), "/before\n");
  // Files, polls and requests all respect the same flag, whatever the flavour.
  EXPECT_EQ(attach(file_), OutboundStatus::busy);
  EXPECT_EQ(pollNode(outbound_, {2, 5020, 1}, Flavour::crash), OutboundStatus::busy);
  const std::string names[] = {"FILES"};
  EXPECT_EQ(requestFiles(outbound_, {2, 5020, 1}, names, Flavour::direct), OutboundStatus::busy);
  EXPECT_EQ(readFile(out("139c0001.flo")), "/before\n");
  EXPECT_EQ(readFile(out("139c0001.bsy")), "99999999\n");
  // No ".clo", ".dlo" or ".req" has appeared, so the flag is looked at before any file is made.
  EXPECT_EQ(namesIn(dir_.file("out")), (std::vector<std::string>{"139c0001.bsy", "139c0001.flo"}));
  // Another node is not held up by it.
  EXPECT_EQ(attach(file_, {2, 5020, 2}), OutboundStatus::done);
}

TEST_F(OutboundQueue, TheFlagHoldsTheProcessId) {
  // Static, because the replacement must convert to a plain function pointer and so cannot capture
  // anything.
  static std::string seen;
  // The flag is gone once attach returns, so its content is read at the last moment it exists,
  // just before its removal. The real removal still follows, or the node would stay busy.
  ScopedOperation<int (*)(const char*)> watch(&Operations::removeFile, [](const char* path) {
    if (std::string(path).ends_with(".bsy")) seen = readFile(path);
    return kelpanto::platform::posixOperations().removeFile(path);
  });
  ASSERT_EQ(attach(file_), OutboundStatus::done);
  EXPECT_EQ(seen, std::to_string(::getpid()) + "\n");
}

TEST_F(OutboundQueue, APollNeverEmptiesAFlowFile) {
  ASSERT_EQ(pollNode(outbound_, {2, 5020, 1}, Flavour::direct), OutboundStatus::done);
  // An empty flow file is the whole poll.
  EXPECT_EQ(readFile(out("139c0001.dlo")), "");
  writeFile(out("139c0001.clo"), "/queued\n");
  ASSERT_EQ(pollNode(outbound_, {2, 5020, 1}, Flavour::crash), OutboundStatus::done);
  // Opening the file with truncation would lose what was queued here.
  EXPECT_EQ(readFile(out("139c0001.clo")), "/queued\n");
}

TEST_F(OutboundQueue, ARequestAppendsNamesAndPolls) {
  const std::string names[] = {"FILES", "NODELIST.Z*"};
  ASSERT_EQ(requestFiles(outbound_, {2, 5020, 1}, names, Flavour::direct), OutboundStatus::done);
  ASSERT_EQ(requestFiles(outbound_, {2, 5020, 1}, names, Flavour::direct), OutboundStatus::done);
  // A repeated request is appended again; names already in the file are not sorted out.
  EXPECT_EQ(readFile(out("139c0001.req")), "FILES\nNODELIST.Z*\nFILES\nNODELIST.Z*\n");
  // The request also leaves an empty flow file of its flavour, just as a poll does.
  EXPECT_EQ(readFile(out("139c0001.dlo")), "");
  // Names go one to a line and are parted by blanks, so an empty name, a blank or a line end
  // inside, and 4096 characters are refused.
  const std::string bad[][1] = {{""}, {"two words"}, {"a\nb"}, {std::string(4096, 'n')}};
  for (const auto& name : bad)
    EXPECT_EQ(requestFiles(outbound_, {2, 5020, 2}, name, Flavour::direct),
              OutboundStatus::badPath);
  EXPECT_FALSE(fs::exists(out("139c0002.req")));
}

TEST_F(OutboundQueue, AMissingOutboundIsNotMade) {
  outbound_.folder = dir_.file("typo");
  // A mistyped folder must come to light as a failure; making it would hide the files where no
  // mailer looks.
  EXPECT_EQ(attach(file_), OutboundStatus::notWritten);
  EXPECT_NE(problem_.find("typo"), std::string::npos) << problem_;
  EXPECT_FALSE(fs::exists(dir_.file("typo")));
}

// A full disk halfway through the write: the torn part is taken back, the
// flag removed, and the call says so.
long writeHalfThenFull(int fd, const void* buffer, std::size_t size) {
  // Imitates a disk that fills up. If the caller goes on with the rest, 8 bytes go out as 4, 2 and
  // 1, and the last one gets the error as a negative errno.
  if (size < 2) return -ENOSPC;
  return kelpanto::platform::posixOperations().writeFile(fd, buffer, size / 2);
}

TEST_F(OutboundQueue, AFullDiskMidAppendLeavesTheFlowFileAsItWas) {
  writeFile(out("139c0001.flo"), "/kept/line\n");
  {
    // The replacement lasts until the end of this block, so the attach further down writes
    // normally.
    ScopedOperation full(&Operations::writeFile, writeHalfThenFull);
    EXPECT_EQ(attach(file_), OutboundStatus::notWritten);
    EXPECT_EQ(attach(file_, {2, 5020, 2}), OutboundStatus::notWritten);
  }
  EXPECT_EQ(readFile(out("139c0001.flo")), "/kept/line\n");
  // The second node had no flow file before, and none may stay: an empty one would count as a
  // poll.
  EXPECT_EQ(namesIn(dir_.file("out")), std::vector<std::string>{"139c0001.flo"});
  // And the node takes work again at once.
  EXPECT_EQ(attach(file_), OutboundStatus::done);
  EXPECT_EQ(readFile(out("139c0001.flo")), "/kept/line\n" + file_ + "\n");
}

// Every single failing call of an append, one at a time: the flow file is
// as it was or has the whole new line, and the flag is gone unless the
// failing call was the flag's own removal.
TEST_F(OutboundQueue, EachFailingCallLeavesTheFlowFileOldOrWhole) {
  const std::string before = "/kept/line\n";
  const std::string after = before + file_ + "\n";
  int calls = 0;
  {
    // With 0 no call is made to fail. This pass counts the calls of a good append, and the count
    // bounds the loop below.
    kelpanto::testing::FaultSweep count(0);
    writeFile(out("139c0001.flo"), before);
    ASSERT_EQ(attach(file_), OutboundStatus::done);
    calls = count.calls();
  }
  // With no calls seen the loop would not run and the test would pass without trying anything.
  ASSERT_GT(calls, 3);
  for (int failAt = 1; failAt <= calls; ++failAt) {
    // Each round starts from the old content, written before the sweep begins so that the setup is
    // not struck.
    writeFile(out("139c0001.flo"), before);
    std::string entry;
    OutboundStatus status;
    {
      kelpanto::testing::FaultSweep sweep(failAt);
      status = attach(file_);
      // The name is copied while the sweep still lives, and the flow file is read after it has
      // ended.
      entry = sweep.struck() ? sweep.struckEntry() : "";
    }
    std::string now = readFile(out("139c0001.flo"));
    EXPECT_TRUE(now == before || now == after) << "failing " << entry << " at " << failAt;
    // Done promises the whole line. The opposite is not asked, since a call may fail after the
    // line is already in the file.
    if (status == OutboundStatus::done) {
      EXPECT_EQ(now, after) << entry;
    }
    if (entry != "removeFile") {
      EXPECT_FALSE(fs::exists(out("139c0001.bsy"))) << entry;
    }
    // A flag left by a failed removal would make the next round answer busy.
    fs::remove(out("139c0001.bsy"));
  }
}

TEST_F(OutboundQueue, PlainExportsAnswerWithTheirNumbers) {
  std::string folder = dir_.file("out");
  // Null for the flavour and the word means normal and keep, as the ".flo" line without a prefix
  // shows below.
  EXPECT_EQ(KELATTACHFILE(folder.c_str(), 2, "2:5020/1", file_.c_str(), nullptr, nullptr),
            KELOUTBOUND_DONE);
  EXPECT_EQ(KELATTACHFILE(folder.c_str(), 2, "2:5020/1@fidonet", file_.c_str(), "crash", "DELETE"),
            KELOUTBOUND_DONE);
  EXPECT_EQ(readFile(out("139c0001.flo")), file_ + "\n");
  EXPECT_EQ(readFile(out("139c0001.clo")), "^" + file_ + "\n");
  // An empty flavour for a poll means direct, unlike the normal that attaching falls back to.
  EXPECT_EQ(KELPOLLNODE(folder.c_str(), 2, "2:5020/1", ""), KELOUTBOUND_DONE);
  EXPECT_TRUE(fs::exists(out("139c0001.dlo")));
  EXPECT_EQ(KELREQUESTFILES(folder.c_str(), 2, "2:5020/1", " FILES  ABOUT "), KELOUTBOUND_DONE);
  // The names are split at blanks, and extra blanks make no empty names.
  EXPECT_EQ(readFile(out("139c0001.req")), "FILES\nABOUT\n");

  const char* f = file_.c_str();
  const char* o = folder.c_str();
  // Whatever is wrong with the outbound, address, flavour, word or path, the caller sees one
  // number for it.
  EXPECT_EQ(KELATTACHFILE(nullptr, 2, "2:5020/1", f, "", ""), KELOUTBOUND_BAD_ARGUMENT);
  EXPECT_EQ(KELATTACHFILE(o, 0, "2:5020/1", f, "", ""), KELOUTBOUND_BAD_ARGUMENT);
  EXPECT_EQ(KELATTACHFILE(o, 4096, "2:5020/1", f, "", ""), KELOUTBOUND_BAD_ARGUMENT);
  EXPECT_EQ(KELATTACHFILE(o, 2, "5020/1", f, "", ""), KELOUTBOUND_BAD_ARGUMENT);
  EXPECT_EQ(KELATTACHFILE(o, 2, nullptr, f, "", ""), KELOUTBOUND_BAD_ARGUMENT);
  EXPECT_EQ(KELATTACHFILE(o, 2, "4096:1/1", f, "", ""), KELOUTBOUND_BAD_ARGUMENT);
  EXPECT_EQ(KELATTACHFILE(o, 2, "2:5020/1", f, "Q", ""), KELOUTBOUND_BAD_ARGUMENT);
  EXPECT_EQ(KELATTACHFILE(o, 2, "2:5020/1", f, "", "KILL"), KELOUTBOUND_BAD_ARGUMENT);
  EXPECT_EQ(KELATTACHFILE(o, 2, "2:5020/1", nullptr, "", ""), KELOUTBOUND_BAD_ARGUMENT);
  EXPECT_EQ(KELATTACHFILE(o, 2, "2:5020/1", "relative/none", "", ""), KELOUTBOUND_BAD_ARGUMENT);
  EXPECT_EQ(KELPOLLNODE(o, 2, "2:5020/1", "X"), KELOUTBOUND_BAD_ARGUMENT);
  // Blanks alone hold no name, so there is nothing to request.
  EXPECT_EQ(KELREQUESTFILES(o, 2, "2:5020/1", "   "), KELOUTBOUND_BAD_ARGUMENT);
  EXPECT_EQ(KELREQUESTFILES(o, 2, "2:5020/1", nullptr), KELOUTBOUND_BAD_ARGUMENT);
  std::string missing = dir_.file("nowhere");
  // The arguments are well formed here, so a missing folder counts as a failed write.
  EXPECT_EQ(KELPOLLNODE(missing.c_str(), 2, "2:5020/1", "C"), KELOUTBOUND_NOT_WRITTEN);
  // Kept for the end, because this flag stays and would turn further calls for the node into BUSY.
  writeFile(out("139c0001.bsy"), "1\n");
  EXPECT_EQ(KELPOLLNODE(o, 2, "2:5020/1", "C"), KELOUTBOUND_BUSY);
}

}  // namespace
