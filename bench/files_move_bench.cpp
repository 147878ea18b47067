// Placing a file across file systems, both ways between a memory file
// system (tmpfs) and a disk, for 1 KiB, 1 MiB and 100 MiB, each beside the
// tool that does the same work:
//   copy (move switch 0)  beside  cp SOURCE TARGET
//   move                  beside  mv SOURCE TARGET, then sync TARGET FOLDER
// and both beside the floor: the system calls that a placement losing
// nothing cannot do without, made directly (floorTransfer below).
// (a move is durable before its source goes, which mv alone is not, so the
// floor syncs what it moved). The tools are started directly, not through a
// shell. Only the transfer is timed: the source is written (and, on the
// disk, synced) and the last round's target removed beforehand.
//
// Folders: KELPANTO_BENCH_MEMORY (default /dev/shm) and KELPANTO_BENCH_DISK
// (default /var/tmp); they must lie on different file systems. The 100 MiB
// rounds take a few minutes; --benchmark_filter=KiB|1MiB skips them.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "kelpanto.h"
#include "paired_runs.h"
#include "scratch_folders.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// The disk side defaults to /var/tmp, a disk folder on most systems even
// where /tmp is a memory file system.
kelpanto::bench::ScratchFolders& folders() {
  static kelpanto::bench::ScratchFolders f("files-move", "/var/tmp");
  return f;
}

// Writes size bytes of noise; synced on request, so that a source on the
// disk is there as a file that has been on it for a while would be.
void writeSource(const fs::path& path, std::size_t size, bool durable) {
  static const std::vector<char> block = [] {
    std::vector<char> v(1 << 20);
    std::mt19937 random(7);
    for (char& c : v) c = static_cast<char>(random());
    return v;
  }();
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  for (std::size_t done = 0; done < size;) {
    std::size_t n = std::min(block.size(), size - done);
    if (::write(fd, block.data(), n) != static_cast<ssize_t>(n)) std::abort();
    done += n;
  }
  if (durable) ::fsync(fd);
  ::close(fd);
}

bool run(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  pid_t pid;
  if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status;
  return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The least a placement across file systems does that loses nothing, in
// system calls made directly: open and look at the source, create the
// target exclusively (never replacing), read and write to the source's end,
// give the copy the source's permission bits, and for a move sync the copy
// and its folder before the source goes. It knows that the two folders
// are on different file systems and that the target name is free, which
// the library has to find out.
bool floorTransfer(const fs::path& source, const fs::path& target, bool move) {
  int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) return false;
  struct stat st;
  if (::fstat(in, &st) < 0 || !S_ISREG(st.st_mode)) return ::close(in), false;
  int out = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) return ::close(in), false;
  static std::vector<char> buffer(1 << 20);
  std::size_t chunk = std::min(buffer.size(), static_cast<std::size_t>(st.st_size) + 4096);
  bool ok = true;
  for (;;) {
    ssize_t n = ::read(in, buffer.data(), chunk);
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    if (::write(out, buffer.data(), static_cast<std::size_t>(n)) != n) {
      ok = false;
      break;
    }
  }
  ok = ok && ::fchmod(out, st.st_mode & 0777) == 0;
  if (move) ok = ok && ::fsync(out) == 0;
  ok = ::close(out) == 0 && ok;
  ::close(in);
  if (ok && move) {
    int folder = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ok = folder >= 0 && ::fsync(folder) == 0;
    if (folder >= 0) ::close(folder);
    ok = ok && ::unlink(source.c_str()) == 0;
  }
  return ok;
}

enum class Way { library, tool, floor };
enum class Direction { memoryToDisk, diskToMemory };

template <typename Step>
void timed(benchmark::State& state, Step step) {
  auto start = std::chrono::steady_clock::now();
  bool ok = step();
  auto end = std::chrono::steady_clock::now();
  state.SetIterationTime(std::chrono::duration<double>(end - start).count());
  if (!ok) state.SkipWithError("the transfer failed");
}

void transfer(benchmark::State& state, std::size_t size, Direction direction, bool move, Way way) {
  kelpanto::bench::ScratchFolders& f = folders();
  if (!f.separate()) {
    state.SkipWithError("the two folders are on one file system");
    return;
  }
  bool toDisk = direction == Direction::memoryToDisk;
  const fs::path& from = toDisk ? f.memory : f.disk;
  const fs::path& to = toDisk ? f.disk : f.memory;
  // A name of its own per benchmark, so that no round finds another's file.
  std::string name = std::to_string(size) + (toDisk ? "-md" : "-dm") + (move ? "-m" : "-c") +
                     (way == Way::library ? "-l"
                      : way == Way::tool  ? "-t"
                                          : "-f") +
                     ".bin";
  fs::path source = from / name, target = to / name;
  if (!move) writeSource(source, size, !toDisk);
  for (auto _ : state) {
    std::error_code ignored;
    fs::remove(target, ignored);
    if (move) writeSource(source, size, !toDisk);
    if (way == Way::floor) {
      timed(state, [&] { return floorTransfer(source, target, move); });
    } else if (!move && way == Way::library) {
      timed(state, [&] { return KELPANTOMOVEFILETO(source.c_str(), 0, to.c_str()) == 1; });
    } else if (!move) {
      timed(state, [&] { return run({"cp", source, target}); });
    } else if (way == Way::library) {
      timed(state, [&] { return KELMOVEFILETO(source.c_str(), to.c_str()) == 1; });
    } else {
      timed(state, [&] { return run({"mv", source, target}) && run({"sync", target, to}); });
    }
  }
  std::error_code ignored;
  fs::remove(source, ignored);
  fs::remove(target, ignored);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

struct Size {
  const char* text;
  std::size_t bytes;
  int iterations;  // per repetition: the large sizes are slow to set up
};
constexpr Size kSizes[] = {
    {"1KiB", 1 << 10, 40}, {"1MiB", 1 << 20, 20}, {"100MiB", std::size_t{100} << 20, 2}};

std::string name(const char* operation, const Size& size, Direction direction, const char* who) {
  return std::string(operation) + "/" + size.text +
         (direction == Direction::memoryToDisk ? "/tmpfs->disk/" : "/disk->tmpfs/") + who;
}

std::vector<kelbench::Pair> registerAll() {
  std::vector<kelbench::Pair> pairs;
  for (const Size& size : kSizes) {
    for (Direction direction : {Direction::memoryToDisk, Direction::diskToMemory}) {
      struct Row {
        bool move;
        Way way;
        const char* who;
      };
      for (Row row :
           {Row{false, Way::library, "KELPANTOMOVEFILETO copy"}, Row{false, Way::tool, "cp"},
            Row{true, Way::library, "KELMOVEFILETO"}, Row{true, Way::tool, "mv+sync"},
            Row{false, Way::floor, "floor copy"}, Row{true, Way::floor, "floor move"}}) {
        benchmark::RegisterBenchmark(
            name(row.move ? "move" : "copy", size, direction, row.who).c_str(),
            [=](benchmark::State& state) {
              transfer(state, size.bytes, direction, row.move, row.way);
            })
            ->UseManualTime()
            ->Iterations(size.iterations)
            ->Unit(benchmark::kMillisecond);
      }
      pairs.push_back({name("copy", size, direction, "KELPANTOMOVEFILETO copy"),
                       name("copy", size, direction, "cp"), 0.75});
      pairs.push_back({name("move", size, direction, "KELMOVEFILETO"),
                       name("move", size, direction, "mv+sync"), 0.9});
      // Against the least that loses nothing; the goal is set for small files,
      // where the calls around the bytes are most of the cost.
      double floorGoal = size.bytes <= 1024 ? 1.1 : 0;
      pairs.push_back({name("copy", size, direction, "KELPANTOMOVEFILETO copy"),
                       name("copy", size, direction, "floor copy"), floorGoal});
      pairs.push_back({name("move", size, direction, "KELMOVEFILETO"),
                       name("move", size, direction, "floor move"), floorGoal});
    }
  }
  return pairs;
}

}  // namespace

int main(int argc, char** argv) { return kelbench::runPaired(argc, argv, registerAll(), 5); }
