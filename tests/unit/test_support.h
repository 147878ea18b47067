// Shared helpers for the unit tests: scratch folders, whole-file I/O, the
// names left in a folder, and fixture bytes (little-endian pairs, CRC-16).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kelpanto::testing {

// A fresh, empty folder removed again at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);

// Every name in a folder, sorted: what a test expects to be left there.
std::vector<std::string> namesIn(const std::filesystem::path& folder);

// CRC-16/XMODEM bit by bit, the sum a nodelist's first line gives, for
// fixture lists. Apart from the library's table-driven one on purpose, so
// that a fault there cannot hide in the expected bytes too.
std::uint16_t crc16Xmodem(std::string_view bytes);

// Little-endian bytes for fixtures made by hand. Written apart from the
// library's own pair on purpose, so that a fault there cannot hide in both
// the code under test and its expected bytes.
inline std::string le16(unsigned value) {
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}
inline std::string le32(std::uint32_t value) { return le16(value & 0xFFFF) + le16(value >> 16); }

}  // namespace kelpanto::testing
