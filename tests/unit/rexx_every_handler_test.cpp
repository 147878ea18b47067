// Every REXX handler of the export table, called through the shared library
// with every argument count and with omitted (null) or empty arguments: each
// call must come back with a return code and, when it succeeded, a result.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/rexx_saa.h"
#include "rexx/export_table.h"
#include "test_support.h"

namespace {

using kelpanto::rexx::ExportKind;

class EveryHandler : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("KELPANTO_PROFILE", dir_.file("profile.ini").c_str(), 1);
    ASSERT_EQ(::getcwd(saved_, sizeof saved_), saved_);
    ASSERT_EQ(::chdir(dir_.path().c_str()), 0);
    library_ = ::dlopen(KELPANTO_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library_, nullptr) << ::dlerror();
  }
  void TearDown() override {
    if (library_ != nullptr) ::dlclose(library_);
    EXPECT_EQ(::chdir(saved_), 0);
    ::unsetenv("KELPANTO_PROFILE");
  }

  void callAll(const char* argumentText) {
    for (const auto& entry : kelpanto::rexx::exportTable()) {
      if (entry.kind == ExportKind::plain) continue;
      auto* handler = reinterpret_cast<RexxFunctionHandler*>(::dlsym(library_, entry.exportName));
      ASSERT_NE(handler, nullptr) << entry.exportName;
      for (unsigned long argc = 0; argc <= 11; ++argc) {
        SCOPED_TRACE(std::string(entry.exportName) + " with " + std::to_string(argc));
        std::vector<std::string> texts(argc, argumentText ? argumentText : "");
        std::vector<RXSTRING> argv(argc);
        for (unsigned long i = 0; i < argc; ++i)
          argv[i] =
              argumentText ? RXSTRING{texts[i].size(), texts[i].data()} : RXSTRING{0, nullptr};
        char buffer[256] = "untouched";
        RXSTRING result{sizeof buffer, buffer};
        unsigned long rc = handler(entry.exportName, argc, argv.data(), "SESSION", &result);
        if (rc != 0) {
          EXPECT_EQ(result.strptr, buffer);  // a refused call leaves the result alone
          EXPECT_STREQ(buffer, "untouched");
        } else if (result.strptr != nullptr) {
          EXPECT_LE(result.strlength, 255u);
          EXPECT_EQ(result.strptr[result.strlength], 0);
        }
      }
    }
  }

  kelpanto::testing::TempDir dir_;
  char saved_[4096];
  void* library_ = nullptr;
};

TEST_F(EveryHandler, OmittedArguments) { callAll(nullptr); }
TEST_F(EveryHandler, EmptyArguments) { callAll(""); }

}  // namespace
