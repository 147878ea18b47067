// A busy flag in capitals, as a program that spells its names so leaves
// beside its 139C0001.FLO: binkd honours it, so the node is busy for every
// call here too, and the flag is left to its owner.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "outbound/outbound_queue.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using kelpanto::testing::namesIn;
using kelpanto::testing::readFile;
using kelpanto::testing::TempDir;
using kelpanto::testing::writeFile;
using namespace kelpanto::outbound;

TEST(OutboundFlagSpelling, AFlagInAnotherCaseMakesTheNodeBusy) {
  const char* const kFlags[] = {"139C0001.BSY", "139c0001.BSY", "139C0001.bsy"};
  for (const char* flag : kFlags) {
    SCOPED_TRACE(flag);
    TempDir dir;
    fs::create_directory(dir.path() / "out");
    Outbound outbound{dir.file("out"), 2};
    std::string file = dir.file("report.zip");
    writeFile(file, "payload");
    writeFile(dir.file("out/139C0001.FLO"), "/before\n");
    writeFile(dir.file(std::string("out/") + flag), "4242\n");
    const std::string files[] = {file};
    const std::string names[] = {"FILES"};
    EXPECT_EQ(attachFiles(outbound, {2, 5020, 1}, files, Flavour::normal, AfterSending::keep),
              OutboundStatus::busy);
    EXPECT_EQ(pollNode(outbound, {2, 5020, 1}, Flavour::direct), OutboundStatus::busy);
    EXPECT_EQ(requestFiles(outbound, {2, 5020, 1}, names, Flavour::direct), OutboundStatus::busy);
    EXPECT_EQ(readFile(dir.file("out/139C0001.FLO")), "/before\n");
    EXPECT_EQ(readFile(dir.file(std::string("out/") + flag)), "4242\n");
    std::vector<std::string> left = {"139C0001.FLO", flag};
    std::sort(left.begin(), left.end());
    EXPECT_EQ(namesIn(dir.file("out")), left);
  }
}

}  // namespace
