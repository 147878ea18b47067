// Everything RxKelNodeinfo tells about one node, taken from its nodelist line.
#pragma once

#include <cstddef>
#include <string_view>

namespace kelpanto::nodelist {

enum class NodeInfoResult { ok, error, unlisted, invalid };

// The values of the stem variables, in the form the script sees them. The
// texts lie in the object's own storage (a line has at most 599 characters,
// and the three names are parts of it), so filling one takes nothing from
// the heap; copying one would leave the copy's texts in the original, so
// it cannot be copied.
struct NodeInfo {
  std::string_view sysop;
  std::string_view name;
  std::string_view location;
  bool cm = false;
  bool lo = false;
  bool mo = false;
  std::string_view line;  // the line as the lookup delivered it, LF and underscores kept

  static constexpr std::size_t kLineLength = 600;  // the lookup's buffer, with the NUL
  char storage[2 * kLineLength];

  NodeInfo() = default;
  NodeInfo(const NodeInfo&) = delete;
  NodeInfo& operator=(const NodeInfo&) = delete;
};

// invalid: the address is absent, unreadable or has zone 0 (the index is not
// touched); error: no index path, an unreadable index or nodelist, or a line
// with fewer than four fields behind its keyword; unlisted: no such node.
// info is filled only for ok. Values are whole, however long the line.
NodeInfoResult nodeInfo(const char* indexPath, const char* addressText, NodeInfo* info);

// The splitting alone, for a line of at most 599 characters: ok or error,
// and info filled only for ok.
NodeInfoResult splitNodeLine(std::string_view line, NodeInfo* info);

const char* resultWord(NodeInfoResult result);

}  // namespace kelpanto::nodelist
