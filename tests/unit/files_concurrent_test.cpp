#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>

#include "kelpanto.h"
#include "platform/platform.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using kelpanto::platform::Operations;
using kelpanto::platform::ScopedOperation;
using kelpanto::testing::readFile;
using kelpanto::testing::TempDir;
using kelpanto::testing::writeFile;

int renameCrossDevice(const char*, const char*) { return -EXDEV; }

// Many processes place files of one name into one folder at the same moment,
// by rename, by copy and by copy-then-delete: every file must arrive under a
// name of its own, and none may replace another.
TEST(FilesConcurrent, EveryFileArrivesAndNoneIsReplaced) {
  constexpr int kProcesses = 12;
  constexpr int kFilesEach = 5;  // 60 files: more than the 37 bundle names, so numbers follow
  TempDir dir;
  fs::create_directory(dir.path() / "in");
  const std::string in = dir.file("in");

  int gate[2];
  ASSERT_EQ(::pipe(gate), 0);
  pid_t children[kProcesses];
  for (int p = 0; p < kProcesses; ++p) {
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(gate[1]);
      std::string folder = dir.file("out" + std::to_string(p));
      fs::create_directory(folder);
      char ignored;
      (void)::read(gate[0], &ignored, 1);  // all start when the parent closes the gate
      int failures = 0;
      {
        ScopedOperation crossDevice(&Operations::renameNoReplace, renameCrossDevice);
        for (int f = 0; f < kFilesEach; ++f) {
          std::string source = folder + "/0000FFFE.TH0";
          writeFile(source, "process " + std::to_string(p) + " file " + std::to_string(f));
          int32_t rc;
          switch (p % 3) {
            case 0: {  // the ordinary rename: put the real one back for this call
              ScopedOperation real(&Operations::renameNoReplace,
                                   kelpanto::platform::posixOperations().renameNoReplace);
              rc = KELMOVEFILETO(source.c_str(), in.c_str());
              break;
            }
            case 1:
              rc = KELPANTOMOVEFILETO(source.c_str(), 0, in.c_str());
              break;
            default:
              rc = KELMOVEFILETO(source.c_str(), in.c_str());
              break;
          }
          if (rc != 1) ++failures;
        }
      }
      ::_exit(failures);
    }
    children[p] = pid;
  }
  ::close(gate[0]);
  ::close(gate[1]);
  for (pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  }

  std::map<std::string, std::string> arrived;  // content -> name
  for (const auto& entry : fs::directory_iterator(in)) {
    std::string name = entry.path().filename().string();
    EXPECT_TRUE(name.starts_with("0000FFFE.")) << name;
    auto [it, fresh] = arrived.emplace(readFile(entry.path().string()), name);
    EXPECT_TRUE(fresh) << it->first << " arrived twice";
  }
  EXPECT_EQ(arrived.size(), static_cast<std::size_t>(kProcesses * kFilesEach));
  for (int p = 0; p < kProcesses; ++p) {
    for (int f = 0; f < kFilesEach; ++f) {
      std::string content = "process " + std::to_string(p) + " file " + std::to_string(f);
      EXPECT_TRUE(arrived.contains(content)) << content << " is missing";
    }
  }
}

}  // namespace
