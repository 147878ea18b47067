// The highest-number search and the netmail writer on folders of 1,000 to
// 100,000 messages, beside a bare getdents64 walk of the same folder: the
// search should cost at most about 1.1 times the walk, and one message the
// walk plus one write.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "kelpanto.h"

namespace {

namespace fs = std::filesystem;

// One folder per size, filled once and kept for the whole run.
const std::string& folderWith(int messages) {
  static std::map<int, std::string> folders;
  auto found = folders.find(messages);
  if (found != folders.end()) return found->second;
  fs::path dir = fs::temp_directory_path() /
                 ("kelpanto-bench-" + std::to_string(::getpid()) + "-" + std::to_string(messages));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string name;
  for (int n = 1; n <= messages; ++n) {
    name = (dir / (std::to_string(n) + ".msg")).string();
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ::close(fd);
  }
  return folders.emplace(messages, dir.string()).first->second;
}

struct Cleanup {
  ~Cleanup() {
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path(), ignored))
      if (entry.path().filename().string().rfind(
              "kelpanto-bench-" + std::to_string(::getpid()) + "-", 0) == 0)
        fs::remove_all(entry.path(), ignored);
  }
} cleanup;

// Opens the folder and walks every record the kernel returns, touching each
// name once: the least any search of the folder has to do.
long bareScan(const char* path) {
  int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  alignas(8) char buffer[32768];
  long entries = 0;
  for (;;) {
    long got = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
    if (got <= 0) break;
    for (long at = 0; at < got;) {
      auto* record = reinterpret_cast<const unsigned short*>(buffer + at + 16);
      entries += buffer[at + 19] != '.';
      at += *record;
    }
  }
  ::close(fd);
  return entries;
}

void BM_BareGetdents64Scan(benchmark::State& state) {
  const std::string& dir = folderWith(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(bareScan(dir.c_str()));
}

void BM_KelMaxMsg(benchmark::State& state) {
  const std::string& dir = folderWith(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(KELMAXMSG(dir.c_str()));
  if (KELMAXMSG(dir.c_str()) != state.range(0)) state.SkipWithError("wrong highest number");
}

// One new message per iteration into a folder of the given size; the message
// is removed again outside the timing so that the folder keeps its size.
void BM_KelSendMail(benchmark::State& state) {
  const std::string& dir = folderWith(static_cast<int>(state.range(0)));
  std::string body(2000, 'x');
  for (auto _ : state) {
    const char* path = KELSENDMAIL(dir.c_str(), "Sysop", "Bench", "2:50/20", "2:50/7.1",
                                   "Benchmark", "", "PK", "bench", body.c_str());
    state.PauseTiming();
    if (path == nullptr) {
      state.SkipWithError("no message written");
      break;
    }
    ::unlink(path);
    state.ResumeTiming();
  }
}

BENCHMARK(BM_BareGetdents64Scan)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KelMaxMsg)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KelSendMail)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
