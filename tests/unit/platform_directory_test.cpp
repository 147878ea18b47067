#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>

#include "platform/platform.h"
#include "test_support.h"

namespace {

using namespace kelpanto::platform;
using kelpanto::testing::TempDir;
using kelpanto::testing::writeFile;

using Listing = std::map<std::string, bool>;  // name -> isDirectory

bool collect(void* context, const char* name, bool isDirectory) {
  auto* listing = static_cast<Listing*>(context);
  EXPECT_TRUE(listing->emplace(name, isDirectory).second) << "listed twice: " << name;
  return true;
}

TEST(ListDirectory, EveryEntryOnceWithItsKind) {
  TempDir dir;
  writeFile(dir.file("1.msg"), "");
  writeFile(dir.file(".hidden"), "");
  writeFile(dir.file("..."), "");
  std::filesystem::create_directory(dir.file("sub.msg"));
  // A link is reported as what it is, not as what it points to.
  std::filesystem::create_directory_symlink(dir.file("sub.msg"), dir.file("link"));
  // Names long enough that the entries fill the listing's buffer several times.
  std::string stem(200, 'n');
  for (int i = 0; i < 4000; ++i) writeFile(dir.file(stem + std::to_string(i)), "");

  Listing listing;
  ASSERT_EQ(operations().listDirectory(dir.path().c_str(), collect, &listing), 0);
  EXPECT_EQ(listing.size(), 4005u);
  EXPECT_EQ(listing.count("."), 0u);
  EXPECT_EQ(listing.count(".."), 0u);
  const std::pair<const char*, bool> kinds[] = {
      {"1.msg", false}, {".hidden", false}, {"...", false}, {"sub.msg", true}, {"link", false}};
  for (const auto& [name, isDirectory] : kinds) {
    ASSERT_EQ(listing.count(name), 1u) << name;
    EXPECT_EQ(listing[name], isDirectory) << name;
  }
  for (int i = 0; i < 4000; i += 997) EXPECT_EQ(listing.count(stem + std::to_string(i)), 1u);
}

TEST(ListDirectory, StopsWhenAskedAndReportsWhatCannotBeListed) {
  TempDir dir;
  for (int i = 0; i < 10; ++i) writeFile(dir.file(std::to_string(i)), "");
  int visits = 0;
  auto stopAtThree = [](void* context, const char*, bool) {
    return ++*static_cast<int*>(context) < 3;
  };
  EXPECT_EQ(operations().listDirectory(dir.path().c_str(), stopAtThree, &visits), 0);
  EXPECT_EQ(visits, 3);

  Listing listing;
  EXPECT_EQ(operations().listDirectory(dir.file("missing").c_str(), collect, &listing), -ENOENT);
  EXPECT_EQ(operations().listDirectory(dir.file("0").c_str(), collect, &listing), -ENOTDIR);
  EXPECT_TRUE(listing.empty());
}

}  // namespace
