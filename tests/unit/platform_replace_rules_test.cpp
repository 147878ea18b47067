// What a replacement may write and what it keeps: links followed only where
// another user could not have planted them, the owner and group of the file
// replaced, a lock that a link cannot turn against a file, and failures that
// name the file being replaced rather than its new copy.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kelpanto.h"
#include "nodelist/nodelist_compiler.h"
#include "platform/platform.h"
#include "platform/profile_store.h"
#include "platform/whole_file.h"
#include "rexx/export_table.h"
#include "rexx/handlers.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using namespace kelpanto;
using kelpanto::testing::readFile;
using kelpanto::testing::TempDir;
using kelpanto::testing::writeFile;
using platform::FileStatus;
using platform::Operations;
using platform::ScopedOperation;
using StatOp = int (*)(const char*, FileStatus*);
using OwnerOp = int (*)(int, std::uint32_t, std::uint32_t);

constexpr std::uint32_t kOtherUser = 4242;

// Owners as another user's files would show them, where a test cannot
// chown: the real status, with the owner (and group) of the named entries
// swapped in.
struct PretendOwners {
  static inline std::string linkPath, folderPath;
  static inline std::uint32_t linkOwner = 0, folderOwner = 0;
  static int statPath(const char* path, FileStatus* status) {
    int rc = platform::posixOperations().statPath(path, status);
    if (rc == 0 && path == linkPath) status->owner = linkOwner;
    if (rc == 0 && path == folderPath + "/.") status->owner = folderOwner;
    return rc;
  }
};

class LinkRule : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(dir_.path() / "shared");
    writeFile(victim_, "a file of the caller's\n");
    fs::create_symlink(victim_, link_);
    PretendOwners::linkPath = link_;
    PretendOwners::folderPath = dir_.file("shared");
  }
  TempDir dir_;
  std::string victim_ = dir_.file("victim");
  std::string link_ = dir_.file("shared/nodes.idx");
};

// The kernel's rule for protected links, for every folder others can write.
TEST_F(LinkRule, FollowsOnlyLinksAnotherUserCouldNotHavePlanted) {
  std::uint32_t me = platform::operations().effectiveUserId();
  struct Row {
    const char* what;
    std::uint32_t linkOwner, folderOwner;
    unsigned folderBits;
    bool followed;
  } rows[] = {
      {"the caller's link in a shared folder", me, me, 01777, true},
      {"the folder owner's link", kOtherUser, kOtherUser, 01777, true},
      {"another's link where only the owner writes", kOtherUser, me, 0755, true},
      {"another's link in a sticky folder all may write", kOtherUser, me, 01777, false},
      {"another's link in a folder all may write", kOtherUser, me, 0777, false},
      {"another's link in a folder a group may write", kOtherUser, me, 0775, false},
  };
  ScopedOperation<StatOp> owners(&Operations::statPath, PretendOwners::statPath);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    writeFile(victim_, "a file of the caller's\n");
    fs::permissions(dir_.path() / "shared", fs::perms(row.folderBits));
    PretendOwners::linkOwner = row.linkOwner;
    PretendOwners::folderOwner = row.folderOwner;
    std::string problem;
    int rc = platform::replaceFile(link_, "new", &problem);
    if (row.followed) {
      EXPECT_EQ(rc, 0) << problem;
      EXPECT_EQ(readFile(victim_), "new");
    } else {
      EXPECT_EQ(rc, -EACCES);
      EXPECT_EQ(readFile(victim_), "a file of the caller's\n");
      EXPECT_EQ(problem, link_ + " is a symbolic link of user 4242 in a folder others can write (" +
                             dir_.file("shared") +
                             "); it is not followed for writing, and nothing was written");
    }
    EXPECT_TRUE(fs::is_symlink(link_));
  }
  fs::permissions(dir_.path() / "shared", fs::perms(0755));
}

// The index's folder is the shared one: kelnodec refuses with the reason and
// the file the link leads to keeps its bytes.
TEST_F(LinkRule, IndexBehindAPlantedLinkIsNotWritten) {
  std::string nodelist = dir_.file("NODELIST");
  writeFile(nodelist, "Zone,2,Z,P,S,-Unpublished-,300,CM\r\n");
  fs::permissions(dir_.path() / "shared", fs::perms(01777));
  PretendOwners::linkOwner = kOtherUser;
  PretendOwners::folderOwner = platform::operations().effectiveUserId();
  ScopedOperation<StatOp> owners(&Operations::statPath, PretendOwners::statPath);
  std::vector<std::string> messages;
  nodelist::CompileSummary summary;
  std::string error;
  EXPECT_EQ(nodelist::compileNodelists(link_, {nodelist}, &messages, &summary, &error),
            nodelist::CompileStatus::writeFailed);
  EXPECT_NE(error.find("is not followed for writing"), std::string::npos) << error;
  EXPECT_EQ(readFile(victim_), "a file of the caller's\n");
  fs::permissions(dir_.path() / "shared", fs::perms(0755));
}

// HOME or XDG_CONFIG_HOME in a folder another user can write: the record is
// skipped with the reason, and the loader registers all the same.
TEST_F(LinkRule, ProfileBehindAPlantedLinkIsSkippedAndTheLoaderStillRegisters) {
  fs::remove(link_);
  std::string profile = dir_.file("shared/profile.ini");
  fs::create_symlink(victim_, profile);
  PretendOwners::linkPath = profile;
  PretendOwners::linkOwner = kOtherUser;
  PretendOwners::folderOwner = platform::operations().effectiveUserId();
  fs::permissions(dir_.path() / "shared", fs::perms(01777));
  ::setenv("KELPANTO_PROFILE", profile.c_str(), 1);
  ScopedOperation<StatOp> owners(&Operations::statPath, PretendOwners::statPath);

  unsigned char data[8] = {};
  std::string problem;
  EXPECT_EQ(platform::updateProfileData(
                "Quenlor", "Kelpanto", data, sizeof data,
                [](unsigned char* bytes, std::size_t, void*) { bytes[0] = 1; }, nullptr, &problem),
            -EACCES);
  EXPECT_EQ(data[0], 1);  // the update ran, as for a profile that cannot be read
  EXPECT_NE(problem.find("is not followed for writing"), std::string::npos) << problem;

  static int registered;
  registered = 0;
  ScopedOperation<unsigned long (*)(const char*, const char*, const char*)> host(
      &Operations::rexxRegisterFunctionDll,
      [](const char*, const char*, const char*) -> unsigned long {
        ++registered;
        return 0;
      });
  RXSTRING result{0, nullptr};
  EXPECT_EQ(RXKELLOADFUNCS("RXKELLOADFUNCS", 0, nullptr, "SESSION", &result), 0u);
  EXPECT_EQ(registered, static_cast<int>(rexx::loaderList().size()));
  ::unsetenv("KELPANTO_PROFILE");
  EXPECT_EQ(readFile(victim_), "a file of the caller's\n");
  EXPECT_FALSE(fs::exists(victim_ + ".lock"));
  fs::permissions(dir_.path() / "shared", fs::perms(0755));
}

// A link in place of a folder on the way is judged as the file's own link:
// XDG_CONFIG_HOME/kelpanto, another user's link in a shared folder, once led
// the record into the caller's folder and its profile there.
TEST_F(LinkRule, FolderOnTheWayThatIsAPlantedLink) {
  fs::remove(link_);
  fs::create_directory(dir_.path() / "callers");
  std::string kept = dir_.file("callers/profile.ini");
  std::string through = dir_.file("shared/kelpanto");
  fs::create_symlink(dir_.file("callers"), through);
  PretendOwners::linkPath = through;
  PretendOwners::folderOwner = platform::operations().effectiveUserId();
  fs::permissions(dir_.path() / "shared", fs::perms(01777));
  ScopedOperation<StatOp> owners(&Operations::statPath, PretendOwners::statPath);
  // A link to that link, from a folder of the caller's, leads there too.
  std::string outer = dir_.file("outer");
  fs::create_symlink(through, outer);
  for (const std::string& name : {through + "/profile.ini", outer + "/profile.ini"}) {
    SCOPED_TRACE(name);
    writeFile(kept, "the caller's record\n");
    PretendOwners::linkOwner = kOtherUser;
    std::string problem;
    EXPECT_EQ(platform::replaceFile(name, "new", &problem), -EACCES);
    EXPECT_EQ(readFile(kept), "the caller's record\n");
    EXPECT_EQ(problem, through + " is a symbolic link of user 4242 in a folder others can write (" +
                           dir_.file("shared") +
                           "); it is not followed for writing, and nothing was written");
    // The caller's own link there is followed.
    PretendOwners::linkOwner = platform::operations().effectiveUserId();
    EXPECT_EQ(platform::replaceFile(name, "new", &problem), 0) << problem;
    EXPECT_EQ(readFile(kept), "new");
  }
  EXPECT_TRUE(fs::is_symlink(through));
  fs::permissions(dir_.path() / "shared", fs::perms(0755));
}

// The lock beside the profile is opened, never emptied, and never through
// a link: a link under its name once emptied the file it led to.
TEST(ProfileLock, LinkUnderTheLockNameHarmsNothing) {
  TempDir dir;
  std::string profile = dir.file("profile.ini");
  std::string victim = dir.file("victim");
  writeFile(victim, "precious\n");
  fs::create_symlink(victim, profile + ".lock");
  ::setenv("KELPANTO_PROFILE", profile.c_str(), 1);
  unsigned char data[8] = {};
  int rc = platform::updateProfileData(
      "Quenlor", "Kelpanto", data, sizeof data, [](unsigned char*, std::size_t, void*) {}, nullptr);
  ::unsetenv("KELPANTO_PROFILE");
  EXPECT_EQ(rc, -ELOOP);
  EXPECT_EQ(readFile(victim), "precious\n");
  EXPECT_FALSE(fs::exists(profile));
}

// The unpacked nodelist is a file of the caller's own: no link is followed.
TEST(RefusingLinks, EveryLinkIsLeftAsItIs) {
  TempDir dir;
  writeFile(dir.file("victim"), "kept\n");
  fs::create_symlink("victim", dir.file("NODELIST.045"));
  platform::FileReplacement replacement;
  std::string problem;
  EXPECT_EQ(replacement.begin(dir.file("NODELIST.045"), platform::LinkRule::refuse, &problem),
            -ELOOP);
  EXPECT_NE(problem.find("is a symbolic link"), std::string::npos) << problem;
  EXPECT_EQ(readFile(dir.file("victim")), "kept\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// A replaced file keeps who owns it, not only its bits. Giving a file to
// another user takes root; the double below plays the answers of the kernel
// for someone else.
TEST(ReplaceOwner, RootKeepsOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make a file of another user to replace";
  TempDir dir;
  std::string file = dir.file("record");
  writeFile(file, "old");
  ASSERT_EQ(::chown(file.c_str(), 65534, 42), 0);
  ASSERT_EQ(::chmod(file.c_str(), 02640), 0);
  ASSERT_EQ(platform::replaceFile(file, "new"), 0);
  struct stat st;
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(readFile(file), "new");
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 42u);
  EXPECT_EQ(st.st_mode & 07777, 02640u);  // the set-group-id bit survives the chown
}

struct OwnerCalls {
  static inline std::vector<std::pair<std::uint32_t, std::uint32_t>> calls;
  static inline std::uint32_t pretendGroup = 0;
  static inline std::string path;
  // Another user's file, for a caller that is not root.
  static int statPath(const char* p, FileStatus* status) {
    int rc = platform::posixOperations().statPath(p, status);
    if (rc == 0 && p == path) {
      status->owner = kOtherUser;
      status->group = pretendGroup;
    }
    return rc;
  }
  static int setOwner(int, std::uint32_t owner, std::uint32_t group) {
    calls.emplace_back(owner, group);
    return -EPERM;
  }
};

TEST(ReplaceOwner, OthersKeepTheGroupOrReplaceNothing) {
  TempDir dir;
  OwnerCalls::path = dir.file("record");
  writeFile(OwnerCalls::path, "old");
  struct stat st;
  ASSERT_EQ(::stat(OwnerCalls::path.c_str(), &st), 0);
  ScopedOperation<StatOp> owners(&Operations::statPath, OwnerCalls::statPath);
  ScopedOperation<OwnerOp> chown(&Operations::setOwner, OwnerCalls::setOwner);

  // The same group: the file becomes the caller's, as it can only be.
  OwnerCalls::pretendGroup = st.st_gid;
  OwnerCalls::calls.clear();
  EXPECT_EQ(platform::replaceFile(OwnerCalls::path, "new"), 0);
  EXPECT_EQ(readFile(OwnerCalls::path), "new");
  EXPECT_EQ(OwnerCalls::calls,
            (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{kOtherUser, st.st_gid}}));

  // A group the caller cannot give: the old file stays whole.
  OwnerCalls::pretendGroup = st.st_gid + 1;
  OwnerCalls::calls.clear();
  std::string problem;
  EXPECT_EQ(platform::replaceFile(OwnerCalls::path, "newer", &problem), -EPERM);
  EXPECT_EQ(readFile(OwnerCalls::path), "new");
  EXPECT_EQ(problem, "cannot keep the group of " + OwnerCalls::path + ": " + std::strerror(EPERM));
  EXPECT_EQ(OwnerCalls::calls.size(), 2u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// A failure names the file being replaced; its new copy's name
// ("nodes.idx.tmp30274-0") means nothing to whoever reads the message.
TEST(ReplaceProblems, NameTheFileNotItsNewCopy) {
  using WriteOp = long (*)(int, const void*, std::size_t);
  using SyncOp = int (*)(int);
  using RenameOp = int (*)(const char*, const char*);
  using OpenOp = int (*)(const char*, platform::OpenMode, unsigned);
  TempDir dir;
  std::string index = dir.file("nodes.idx");
  writeFile(index, "the old index");
  struct Row {
    const char* fault;
    std::string expected;
  } rows[] = {
      {"full disk", "cannot write " + index + ": " + std::strerror(ENOSPC)},
      {"sync", "cannot write " + index + ": " + std::strerror(EIO)},
      {"rename", "cannot put in place " + index + ": " + std::strerror(EIO)},
      {"create", "cannot create a new file for " + index + ": " + std::strerror(EACCES)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.fault);
    std::string fault = row.fault;
    ScopedOperation<WriteOp> write(&Operations::writeFile,
                                   fault == "full disk"
                                   ? [](int, const void*, std::size_t) -> long { return -ENOSPC; }
                                   : platform::posixOperations().writeFile);
    ScopedOperation<SyncOp> sync(&Operations::syncFile, fault == "sync"
                                                            ? [](int) { return -EIO; }
                                                            : platform::posixOperations().syncFile);
    ScopedOperation<RenameOp> rename(&Operations::renameReplace,
                                     fault == "rename"
                                         ? [](const char*, const char*) { return -EIO; }
                                         : platform::posixOperations().renameReplace);
    ScopedOperation<OpenOp> open(
        &Operations::openFile,
        fault == "create" ? [](const char*, platform::OpenMode, unsigned) { return -EACCES; }
                          : platform::posixOperations().openFile);
    std::string problem;
    EXPECT_LT(platform::replaceFile(index, "new", &problem), 0);
    EXPECT_EQ(problem, row.expected);
    EXPECT_EQ(readFile(index), "the old index");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
  }
}

}  // namespace
