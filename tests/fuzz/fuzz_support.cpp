#include "fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace kelpanto::fuzz {

const std::string& scratchFolder() {
  static const std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != 0 ? tmp : "/tmp") + "/kelfuzz.XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) fail("cannot make a scratch folder", pattern);
    // Removed again when the run ends.
    static std::string made = pattern;
    std::atexit([] {
      std::string command = "rm -rf '" + made + "'";
      if (std::system(command.c_str()) != 0) std::fprintf(stderr, "left %s\n", made.c_str());
    });
    return pattern;
  }();
  return folder;
}

void enterScratchFolder() {
  static bool entered = [] {
    if (::chdir(scratchFolder().c_str()) != 0) fail("cannot enter", scratchFolder());
    return true;
  }();
  (void)entered;
}

std::string readWhole(const std::string& path) {
  std::string content;
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return content;
  char chunk[65536];
  for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;)
    content.append(chunk, static_cast<std::size_t>(n));
  ::close(fd);
  return content;  // a folder reads as nothing
}

void writeWhole(const std::string& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) fail("cannot write", path);
}

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

void removeFile(const std::string& path) { ::unlink(path.c_str()); }

std::string confined(std::string name) {
  for (char& c : name)
    if (c == '/') c = '_';
  if (name == "..") name = "__";
  return name;
}

}  // namespace kelpanto::fuzz
