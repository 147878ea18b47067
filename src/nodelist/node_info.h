// Everything RxKelNodeinfo tells about one node, taken from its nodelist line.
#pragma once

#include <cstddef>
#include <string_view>

#include "nodelist/node_line.h"

namespace kelpanto::nodelist {

enum class NodeInfoStatus { ok, error, unlisted, invalid };

// The values of the stem variables, in the form the script sees them. The
// texts lie in the object's own storage (a line has at most 599 characters,
// and the three names are parts of it), so filling one takes nothing from
// the heap; a copy would show the original's storage, so there is none.
struct NodeInfo {
  std::string_view sysop;
  std::string_view name;
  std::string_view location;
  bool cm = false;
  bool lo = false;
  bool mo = false;
  std::string_view line;  // the line as the lookup delivered it, LF and underscores kept

  char storage[2 * kLineBufferSize];

  NodeInfo() = default;
  NodeInfo(const NodeInfo&) = delete;
  NodeInfo& operator=(const NodeInfo&) = delete;
};

// invalid: the address does not read whole (FtnAddress::parseWhole; the index is not
// touched); error: no index path, an unreadable index or nodelist, or a line
// with fewer than four fields behind its keyword; unlisted: no such node.
// The texts of info change only for ok. Values are whole, however long the line.
NodeInfoStatus nodeInfo(const char* indexPath, const char* addressText, NodeInfo* info);

// The splitting alone, for a line of at most 599 characters: ok or error,
// and info filled only for ok.
NodeInfoStatus splitNodeLine(std::string_view line, NodeInfo* info);

}  // namespace kelpanto::nodelist
