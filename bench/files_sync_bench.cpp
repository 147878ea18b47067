// What putting data on the disk first costs. Each case runs twice: as the
// library does it (the copy and its folder synced before a move deletes its
// source; a replaced file synced before its rename and its folder after), and
// with the two sync entries of the platform table made no-ops, which is what
// the library did before. The difference is the price of surviving a power
// cut at the wrong moment.
//   move/N     a move of N bytes from a memory file system (/dev/shm) to the
//              disk: copy, syncs, delete of the source
//   replace/N  an index of N bytes written beside the old one and renamed over it
//   message    one new netmail message, and alone what an fdatasync of it
//              would add to each (the library does not do it: writing a
//              message destroys nothing)
// Folders: KELPANTO_BENCH_MEMORY (default /dev/shm) and KELPANTO_BENCH_DISK
// (default the temporary folder); the move needs them on different file systems.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kelpanto.h"
#include "platform/platform.h"
#include "platform/whole_file.h"
#include "scratch_folders.h"

namespace {

namespace fs = std::filesystem;
using kelpanto::platform::Operations;
using kelpanto::platform::ScopedOperation;

kelpanto::bench::ScratchFolders& folders() {
  static kelpanto::bench::ScratchFolders f("sync", fs::temp_directory_path());
  return f;
}

std::string bytes(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>(i * 131 + i / 977);
  return text;
}

// The library's way, or the old one without the two syncs.
struct SyncChoice {
  explicit SyncChoice(bool synced)
      : file(
            &Operations::syncFile,
            synced ? kelpanto::platform::posixOperations().syncFile : [](int) { return 0; }),
        directory(
            &Operations::syncDirectory, synced ? kelpanto::platform::posixOperations().syncDirectory
                                               : [](const char*) { return 0; }) {}
  ScopedOperation<int (*)(int)> file;
  ScopedOperation<int (*)(const char*)> directory;
};

void moveToDisk(benchmark::State& state, bool synced) {
  const auto& f = folders();
  if (!f.separate()) {
    state.SkipWithError("the two folders are on one file system");
    return;
  }
  std::string content = bytes(static_cast<std::size_t>(state.range(0)));
  fs::path source = f.memory / "0000FFFE.MO0";
  fs::path target = f.disk / "0000FFFE.MO0";
  SyncChoice choice(synced);
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(target);
    std::ofstream(source, std::ios::binary | std::ios::trunc) << content;
    ::sync();  // no dirty pages of an earlier round to write back in this one
    state.ResumeTiming();
    if (KELMOVEFILETO(source.c_str(), f.disk.c_str()) != 1) state.SkipWithError("move failed");
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void replaceIndex(benchmark::State& state, bool synced) {
  const auto& f = folders();
  std::string content = bytes(static_cast<std::size_t>(state.range(0)));
  std::string index = (f.disk / "nodelist.idx").string();
  kelpanto::platform::replaceFile(index, content);
  SyncChoice choice(synced);
  for (auto _ : state) {
    state.PauseTiming();
    ::sync();
    state.ResumeTiming();
    if (kelpanto::platform::replaceFile(index, content) != 0) state.SkipWithError("replace failed");
  }
}

// A folder of at most 100 messages, so the numbering scan stays small.
void newMessage(benchmark::State& state, bool onlyTheSync) {
  const auto& f = folders();
  fs::path messages = f.disk / "netmail";
  fs::remove_all(messages);
  fs::create_directories(messages);
  std::string body = bytes(2000);
  for (char& c : body)
    if (c == 0) c = ' ';
  for (auto _ : state) {
    if (onlyTheSync) state.PauseTiming();
    const char* path = KELSENDMAIL(messages.c_str(), "Sysop", "Robot", "2:50/20", "2:50/7",
                                   "Report", nullptr, nullptr, nullptr, body.c_str());
    if (path == nullptr) {
      state.SkipWithError("write failed");
      break;
    }
    if (onlyTheSync) {
      int fd = ::open(path, O_RDONLY | O_CLOEXEC);
      state.ResumeTiming();
      ::fdatasync(fd);
      state.PauseTiming();
      ::close(fd);
      state.ResumeTiming();
    }
    if (state.iterations() % 100 == 99) {
      state.PauseTiming();
      fs::remove_all(messages);
      fs::create_directories(messages);
      state.ResumeTiming();
    }
  }
}

constexpr long kKiB = 1024, kMiB = 1024 * 1024;

BENCHMARK_CAPTURE(moveToDisk, synced, true)
    ->Arg(kKiB)
    ->Arg(kMiB)
    ->Arg(100 * kMiB)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(moveToDisk, unsynced, false)
    ->Arg(kKiB)
    ->Arg(kMiB)
    ->Arg(100 * kMiB)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// About 50,000 nodes, and a small net's list.
BENCHMARK_CAPTURE(replaceIndex, synced, true)
    ->Arg(16 * kKiB)
    ->Arg(650 * kKiB)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(replaceIndex, unsynced, false)
    ->Arg(16 * kKiB)
    ->Arg(650 * kKiB)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(newMessage, written, false)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK_CAPTURE(newMessage, its_fdatasync_alone, true)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
