// Placing a 100 MiB file: a move from a memory file system (/dev/shm) to the
// disk, which must copy and then delete the source, beside `cp` and `mv` of
// the same file; the copy alone (move switch 0); and a move within one file
// system, which is one rename whatever the size.
// Folders: KELPANTO_BENCH_MEMORY (default /dev/shm) and KELPANTO_BENCH_DISK
// (default the temporary folder); they must lie on different file systems.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "kelpanto.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFileSize = std::size_t{100} << 20;

fs::path folder(const char* variable, const fs::path& fallback, const char* leaf) {
  const char* chosen = std::getenv(variable);
  fs::path path = (chosen != nullptr ? fs::path(chosen) : fallback) /
                  ("kelpanto-bench-files-" + std::to_string(::getpid())) / leaf;
  fs::create_directories(path);
  return path;
}

struct Folders {
  fs::path memory = folder("KELPANTO_BENCH_MEMORY", "/dev/shm", "out");
  fs::path disk = folder("KELPANTO_BENCH_DISK", fs::temp_directory_path(), "in");
  fs::path diskOther = folder("KELPANTO_BENCH_DISK", fs::temp_directory_path(), "other");
  ~Folders() {
    std::error_code ignored;
    fs::remove_all(memory.parent_path(), ignored);
    fs::remove_all(disk.parent_path(), ignored);
  }
  bool separate() const {
    struct stat a, b;
    return ::stat(memory.c_str(), &a) == 0 && ::stat(disk.c_str(), &b) == 0 && a.st_dev != b.st_dev;
  }
};

Folders& folders() {
  static Folders f;
  return f;
}

void writeSource(const fs::path& path) {
  static const std::vector<char> block = [] {
    std::vector<char> v(1 << 20);
    std::mt19937 random(7);
    for (char& c : v) c = static_cast<char>(random());
    return v;
  }();
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (std::size_t done = 0; done < kFileSize; done += block.size())
    out.write(block.data(), block.size());
}

// Leaves no dirty pages of an earlier round to be written back in a timed one.
void settle() { ::sync(); }

void moveAcrossFileSystems(benchmark::State& state) {
  Folders& f = folders();
  if (!f.separate()) {
    state.SkipWithError("the two folders are on one file system");
    return;
  }
  fs::path source = f.memory / "0000FFFE.MO0";
  fs::path target = f.disk / "0000FFFE.MO0";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(target);
    writeSource(source);
    settle();
    state.ResumeTiming();
    if (KELMOVEFILETO(source.c_str(), f.disk.c_str()) != 1) state.SkipWithError("move failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

void cpAcrossFileSystems(benchmark::State& state) {
  Folders& f = folders();
  fs::path source = f.memory / "0000FFFE.TU0";
  fs::path target = f.disk / "0000FFFE.TU0";
  writeSource(source);
  std::string command = "cp " + source.string() + " " + target.string();
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(target);
    settle();
    state.ResumeTiming();
    if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
  }
  fs::remove(source);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

// The copy alone (move switch 0), the part of a move that cp also does.
void copyAcrossFileSystems(benchmark::State& state) {
  Folders& f = folders();
  fs::path source = f.memory / "0000FFFE.TH0";
  fs::path target = f.disk / "0000FFFE.TH0";
  writeSource(source);
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(target);
    settle();
    state.ResumeTiming();
    if (KELPANTOMOVEFILETO(source.c_str(), 0, f.disk.c_str()) != 1)
      state.SkipWithError("copy failed");
  }
  fs::remove(source);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

// mv does what a move does: copy, then delete the source.
void mvAcrossFileSystems(benchmark::State& state) {
  Folders& f = folders();
  fs::path source = f.memory / "0000FFFE.FR0";
  fs::path target = f.disk / "0000FFFE.FR0";
  std::string command = "mv " + source.string() + " " + target.string();
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(target);
    writeSource(source);
    settle();
    state.ResumeTiming();
    if (std::system(command.c_str()) != 0) state.SkipWithError("mv failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kFileSize));
}

// Back and forth between two folders of the disk: each call is one rename.
void moveWithinFileSystem(benchmark::State& state) {
  Folders& f = folders();
  writeSource(f.disk / "0000FFFE.WE0");
  settle();
  const fs::path* from = &f.disk;
  const fs::path* to = &f.diskOther;
  for (auto _ : state) {
    std::string source = (*from / "0000FFFE.WE0").string();
    if (KELMOVEFILETO(source.c_str(), to->c_str()) != 1) state.SkipWithError("move failed");
    std::swap(from, to);
  }
  fs::remove(*from / "0000FFFE.WE0");
}

BENCHMARK(moveAcrossFileSystems)
    ->Name("KELMOVEFILETO/100MiB/shm->disk")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(cpAcrossFileSystems)
    ->Name("cp/100MiB/shm->disk")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(copyAcrossFileSystems)
    ->Name("KELPANTOMOVEFILETO copy/100MiB/shm->disk")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(mvAcrossFileSystems)
    ->Name("mv/100MiB/shm->disk")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
BENCHMARK(moveWithinFileSystem)
    ->Name("KELMOVEFILETO/100MiB/same file system")
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
