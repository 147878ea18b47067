// How this platform writes paths: "/" between folders, and a folder text
// that already ends in "/" gets no second one. An empty folder is the
// current directory, so the name stands alone.
#pragma once

#include <string>
#include <string_view>

namespace kelpanto::platform {

inline std::string joinPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

// The folder that holds path: "." for a bare name, "/" for a name at the root.
inline std::string folderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace kelpanto::platform
