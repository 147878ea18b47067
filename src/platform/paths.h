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

}  // namespace kelpanto::platform
