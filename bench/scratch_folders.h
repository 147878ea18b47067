// The scratch folders of the file benchmarks: one on a memory file system
// and one on the disk, so that a move between them crosses file systems.
// Each is chosen by an environment variable, KELPANTO_BENCH_MEMORY (default
// /dev/shm) and KELPANTO_BENCH_DISK (default the caller's), and holds a
// folder named after the benchmark and the process, removed at the end.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace kelpanto::bench {

class ScratchFolders {
 public:
  ScratchFolders(const char* benchmark, const std::filesystem::path& diskDefault)
      : name_("kelpanto-bench-" + std::string(benchmark) + "-" + std::to_string(::getpid())),
        memory(folder("KELPANTO_BENCH_MEMORY", "/dev/shm", "memory")),
        disk(folder("KELPANTO_BENCH_DISK", diskDefault, "disk")) {}
  ~ScratchFolders() {
    std::error_code ignored;
    std::filesystem::remove_all(memory.parent_path(), ignored);
    std::filesystem::remove_all(disk.parent_path(), ignored);
  }
  ScratchFolders(const ScratchFolders&) = delete;
  ScratchFolders& operator=(const ScratchFolders&) = delete;

  // One more folder on the disk's side, beside disk.
  std::filesystem::path besideDisk(const char* leaf) const {
    std::filesystem::path path = disk.parent_path() / leaf;
    std::filesystem::create_directories(path);
    return path;
  }

  // Whether memory and disk really lie on different file systems.
  bool separate() const {
    struct stat a, b;
    return ::stat(memory.c_str(), &a) == 0 && ::stat(disk.c_str(), &b) == 0 && a.st_dev != b.st_dev;
  }

 private:
  std::string name_;  // before the folders: they are made from it

  std::filesystem::path folder(const char* variable, const std::filesystem::path& fallback,
                               const char* leaf) const {
    const char* chosen = std::getenv(variable);
    std::filesystem::path path =
        (chosen != nullptr ? std::filesystem::path(chosen) : fallback) / name_ / leaf;
    std::filesystem::create_directories(path);
    return path;
  }

 public:
  const std::filesystem::path memory;
  const std::filesystem::path disk;
};

}  // namespace kelpanto::bench
