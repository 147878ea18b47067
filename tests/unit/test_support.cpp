#include "test_support.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace kelpanto::testing {

// mkdtemp, not a name made of the process id: /tmp is shared with other
// users and other PID namespaces (containers, build chroots), where the same
// id may already name a folder someone else owns or is using.
TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "kelpanto-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::filesystem::filesystem_error("cannot make a scratch folder", pattern,
                                            std::error_code(errno, std::generic_category()));
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::uint16_t crc16Xmodem(std::string_view bytes) {
  unsigned crc = 0;
  for (unsigned char byte : bytes) {
    crc ^= static_cast<unsigned>(byte) << 8;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
    crc &= 0xFFFF;
  }
  return static_cast<std::uint16_t>(crc);
}

}  // namespace kelpanto::testing

namespace {

// The tests of the clock's serials see no sequencer (a folder it names must
// exist, and this one does not), so that neither the sysop's own record nor
// an earlier test moves the serials they expect; the sequencer's tests name
// a folder of their own.
[[maybe_unused]] const bool kNoSequencer = [] {
  ::setenv("KELPANTO_SEQUENCER", "/nonexistent/kelpanto-unit-tests", 1);
  return true;
}();

}  // namespace
