// What every fuzz target needs: a scratch folder of its own, whole-file
// reads and writes that go around the library, and a stop that libFuzzer
// reports as a crash with the input that caused it.
#pragma once

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace kelpanto::fuzz {

// A folder made once per process under TMPDIR (or /tmp); the targets that
// touch files work inside it only.
const std::string& scratchFolder();

// The scratch folder made the current directory, so that relative names in
// fuzzed input stay inside it.
void enterScratchFolder();

// Reads what a file holds; a folder or a missing file reads as nothing.
std::string readWhole(const std::string& path);
void writeWhole(const std::string& path, std::string_view content);
bool exists(const std::string& path);
void removeFile(const std::string& path);

// Keeps a name fuzzed input supplies inside the current folder: every "/"
// becomes "_", and ".." becomes "__".
std::string confined(std::string name);

[[noreturn]] inline void fail(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "fuzz finding: %s %s\n", what, detail.c_str());
  std::abort();
}

inline void check(bool condition, const char* what, const std::string& detail = {}) {
  if (!condition) fail(what, detail);
}

}  // namespace kelpanto::fuzz
