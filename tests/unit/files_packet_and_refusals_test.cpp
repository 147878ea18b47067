// What a placement keeps and what it refuses: a packet stays a packet under
// a taken name, a folder or other non-file is left where it is, a file
// already in the target folder is not renamed there, and a free name is
// tried directly (no look at it first, no kernel copy for a small file).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "files/candidate_names.h"
#include "files/placement.h"
#include "kelpanto.h"
#include "platform/platform.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace kelpanto::files;
using kelpanto::platform::Operations;
using kelpanto::platform::posixOperations;
using kelpanto::platform::ScopedOperation;
using kelpanto::testing::namesIn;
using kelpanto::testing::readFile;
using kelpanto::testing::TempDir;
using kelpanto::testing::writeFile;

int renameCrossDevice(const char*, const char*) { return -EXDEV; }

TEST(FilesPacketNames, PacketSequenceKeepsTheExtension) {
  struct Row {
    const char* source;
    std::uint32_t start;
    const char* second;
    const char* last;
  } rows[] = {
      {"00320014.pkt", 0x00320014u, "00320014.pkt", "003203fb.pkt"},
      {"in/ABCD.PKT", 0xFFFFFFFEu, "FFFFFFFE.PKT", "000003E5.PKT"},  // wraps round
      {"x.Pkt", 0x1u, "00000001.Pkt", "000003e8.Pkt"},
  };
  for (const Row& row : rows) {
    CandidateNames names(splitSourceName(row.source), row.start);
    std::vector<std::string> all;
    std::string name;
    while (names.next(&name)) all.push_back(name);
    EXPECT_FALSE(names.next(&name)) << row.source;
    ASSERT_EQ(all.size(), 1u + kPacketNames) << row.source;
    EXPECT_EQ(all[0], splitSourceName(row.source).name + splitSourceName(row.source).extension);
    EXPECT_EQ(all[1], row.second) << row.source;
    EXPECT_EQ(all.back(), row.last) << row.source;
  }
  // Other names keep their rules: a bundle its day, anything else .000 on.
  CandidateNames bundle(splitSourceName("0000FFFE.MO0"), 5);
  std::string name;
  bundle.next(&name);
  bundle.next(&name);
  EXPECT_EQ(name, "0000FFFE.MO0");
  CandidateNames text(splitSourceName("pkt.txt"), 5);
  text.next(&name);
  text.next(&name);
  EXPECT_EQ(name, "pkt.000");
}

// 00320014.pkt lies in the inbound already; another of that name arrives.
TEST(FilesPacketNames, TakenPacketNameGivesAnotherPacket) {
  const std::regex packet("[0-9a-f]{8}\\.pkt");
  struct Row {
    const char* what;
    bool move;
    bool crossDevice;
  } rows[] = {
      {"move", true, false}, {"move across file systems", true, true}, {"copy", false, false}};
  for (const Row& row : rows) {
    TempDir dir;
    fs::create_directory(dir.path() / "in");
    fs::create_directory(dir.path() / "tmp");
    writeFile(dir.file("in/00320014.pkt"), "first");
    std::string source = dir.file("tmp/00320014.pkt");
    writeFile(source, "second");
    ScopedOperation rename(&Operations::renameNoReplace,
                           row.crossDevice ? renameCrossDevice : posixOperations().renameNoReplace);
    std::string placedAt;
    ASSERT_EQ(placeFile(source.c_str(), row.move, dir.file("in").c_str(), &placedAt),
              PlacementStatus::placed)
        << row.what;
    std::string name = fs::path(placedAt).filename().string();
    EXPECT_TRUE(std::regex_match(name, packet)) << row.what << ": " << name;
    EXPECT_NE(name, "00320014.pkt") << row.what;
    EXPECT_EQ(readFile(placedAt), "second") << row.what;
    EXPECT_EQ(readFile(dir.file("in/00320014.pkt")), "first") << row.what;
    EXPECT_EQ(namesIn(dir.path() / "in").size(), 2u) << row.what;
    EXPECT_EQ(fs::exists(source), !row.move) << row.what;
  }
}

TEST(FilesPacketNames, ThroughTheExports) {
  TempDir dir;
  fs::create_directory(dir.path() / "in");
  writeFile(dir.file("in/00320014.PKT"), "first");
  for (int i = 0; i < 3; ++i) {
    writeFile(dir.file("00320014.PKT"), "more");
    EXPECT_EQ(KELMOVEFILETO(dir.file("00320014.PKT").c_str(), dir.file("in").c_str()), 1);
  }
  std::vector<std::string> names = namesIn(dir.path() / "in");
  ASSERT_EQ(names.size(), 4u);
  for (const std::string& name : names)
    EXPECT_TRUE(std::regex_match(name, std::regex("[0-9A-F]{8}\\.PKT"))) << name;
}

// Neither way carries a folder, a FIFO or a device off: the rename would
// move a folder whole.
TEST(FilesRefusals, NonFilesStayWhereTheyAre) {
  TempDir dir;
  fs::create_directory(dir.path() / "in");
  fs::create_directory(dir.path() / "sub.pkt");
  writeFile(dir.file("sub.pkt/inside"), "x");
  ASSERT_EQ(::mkfifo(dir.file("pipe.pkt").c_str(), 0600), 0);
  for (const char* name : {"sub.pkt", "pipe.pkt"}) {
    for (bool move : {true, false}) {
      std::string source = dir.file(name);
      EXPECT_EQ(placeFile(source.c_str(), move, dir.file("in").c_str()), PlacementStatus::notAFile)
          << name << (move ? " moved" : " copied");
      EXPECT_EQ(KELPANTOMOVEFILETO(source.c_str(), move, dir.file("in").c_str()), 0) << name;
      EXPECT_TRUE(fs::exists(fs::symlink_status(source))) << name;
      EXPECT_TRUE(namesIn(dir.path() / "in").empty()) << name;
    }
  }
  EXPECT_EQ(readFile(dir.file("sub.pkt/inside")), "x");
}

// A file placed into the folder it is in would only be renamed there
// (in/x.pkt to in/x.000, or now another packet name): it is there already.
TEST(FilesRefusals, AlreadyInTheFolderChangesNothing) {
  TempDir dir;
  fs::create_directory(dir.path() / "in");
  fs::create_directory(dir.path() / "other");
  writeFile(dir.file("in/x.pkt"), "x");
  writeFile(dir.file("in/REPORT.TXT"), "r");
  fs::create_hard_link(dir.file("in/x.pkt"), dir.file("other/x.pkt"));
  struct Row {
    std::string source, folder;
  } rows[] = {
      {dir.file("in/x.pkt"), dir.file("in")},
      {dir.file("in/x.pkt"), dir.file("in") + "/"},
      {dir.file("in/x.pkt"), dir.file("other") + "/../in"},
      {dir.file("in/REPORT.TXT"), dir.file("in")},
      {dir.file("other/x.pkt"), dir.file("in")},  // the same file by another name
  };
  for (const Row& row : rows) {
    for (bool move : {true, false}) {
      EXPECT_EQ(placeFile(row.source.c_str(), move, row.folder.c_str()),
                PlacementStatus::alreadyThere)
          << row.source << " into " << row.folder;
      EXPECT_EQ(KELPANTOMOVEFILETO(row.source.c_str(), move, row.folder.c_str()), 0);
    }
  }
  EXPECT_EQ(namesIn(dir.path() / "in"), (std::vector<std::string>{"REPORT.TXT", "x.pkt"}));
  EXPECT_EQ(readFile(dir.file("other/x.pkt")), "x");
  // A different file of that name is no reason to refuse: it gets another name.
  writeFile(dir.file("x.pkt"), "new");
  EXPECT_EQ(KELMOVEFILETO(dir.file("x.pkt").c_str(), dir.file("in").c_str()), 1);
  EXPECT_EQ(namesIn(dir.path() / "in").size(), 3u);
}

// The rename without replacing and the exclusive create say whether a name
// is free: nothing looks at the target names first, and a small file is
// read and written, not offered to a kernel copy that would decline it.
std::vector<std::string> looked;
int statNoted(const char* path, kelpanto::platform::FileStatus* status) {
  looked.push_back(path);
  return posixOperations().statPath(path, status);
}
int kernelCopies;
long copyRangeNoted(int in, int out, std::size_t size) {
  ++kernelCopies;
  return posixOperations().copyFileRange(in, out, size);
}
long sendFileNoted(int in, int out, std::size_t size) {
  ++kernelCopies;
  return posixOperations().sendFile(in, out, size);
}

TEST(FilesSmallPlacements, NoProbeAndNoKernelCopy) {
  struct Row {
    const char* what;
    bool move;
    bool crossDevice;
  } rows[] = {
      {"rename", true, false}, {"move across file systems", true, true}, {"copy", false, false}};
  for (const Row& row : rows) {
    TempDir dir;
    fs::create_directory(dir.path() / "in");
    std::string source = dir.file("0000FFFE.SA1");
    writeFile(source, std::string(1024, 'k'));
    looked.clear();
    kernelCopies = 0;
    ScopedOperation rename(&Operations::renameNoReplace,
                           row.crossDevice ? renameCrossDevice : posixOperations().renameNoReplace);
    ScopedOperation stat(&Operations::statPath, statNoted);
    ScopedOperation range(&Operations::copyFileRange, copyRangeNoted);
    ScopedOperation send(&Operations::sendFile, sendFileNoted);
    ASSERT_EQ(KELPANTOMOVEFILETO(source.c_str(), row.move, dir.file("in").c_str()), 1) << row.what;
    EXPECT_EQ(readFile(dir.file("in/0000FFFE.SA1")), std::string(1024, 'k')) << row.what;
    for (const std::string& path : looked) EXPECT_EQ(path, source) << row.what;
    EXPECT_EQ(kernelCopies, 0) << row.what;
  }
}

}  // namespace
