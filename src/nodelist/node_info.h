// Everything RxKelNodeinfo tells about one node, taken from its nodelist line.
#pragma once

#include <string>

namespace kelpanto::nodelist {

enum class NodeInfoStatus { ok, error, unlisted, invalid };

// The values of the stem variables, in the form the script sees them.
struct NodeInfo {
  std::string sysop;
  std::string name;
  std::string location;
  bool cm = false;
  bool lo = false;
  bool mo = false;
  std::string line;  // the line as the lookup delivered it, LF and underscores kept
};

// invalid: the address is absent, unreadable or has zone 0 (the index is not
// touched); error: no index path, an unreadable index or nodelist, or a line
// with fewer than four fields behind its keyword; unlisted: no such node.
// info is filled only for ok. Values are whole, however long the line.
NodeInfoStatus nodeInfo(const char* indexPath, const char* addressText, NodeInfo* info);

}  // namespace kelpanto::nodelist
