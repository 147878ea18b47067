// The message information reader on a typical message beside a bare
// read-write open, read of 64,190 bytes and close of the same file (goal: at
// most 1.05 times that), and beside the same with the fstat the reader needs;
// the text export of a 1 MiB body beside reading and writing the same bytes
// once; all in one run, repetitions interleaved. One more row takes the
// system calls out: KELMSGINFO on the same message served from memory through
// the platform table (open, read, status, close), which shows what its own
// work costs when nothing before it has cooled the caches.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kelpanto.h"
#include "paired_runs.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;

struct Files {
  fs::path dir;
  std::string typical;  // about 2 KB of text after the kludges
  std::string large;    // a 1 MiB body of 70-character lines
  std::string out;

  Files() {
    dir = fs::temp_directory_path() / ("kelpanto-bench-reader-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string text;
    while (text.size() < 2000)
      text += "A line of an ordinary netmail message, as people write them.\r";
    typical = KELSENDMAIL(dir.c_str(), "Sysop", "Bench", "2:50/20", "2:50/7.1", "Typical", "",
                          "PKD", "bench", text.c_str());
    large = (dir / "large.msg").string();
    std::string body(190, 'h');
    body += "\1INTL 2:50/20 2:50/7\r\1MSGID: 2:50/7 12345678\r";
    while (body.size() < 190 + (1 << 20))
      body += "Sixty-nine characters of text and a CR to end the line, like so.....\r";
    int fd = ::open(large.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (::write(fd, body.data(), body.size()) < 0) std::abort();
    ::close(fd);
    out = (dir / "out.txt").string();
  }
  ~Files() { fs::remove_all(dir); }
};

Files& files() {
  static Files instance;
  return instance;
}

void BM_BareOpenRead64190Close(benchmark::State& state) {
  const std::string& path = files().typical;
  std::vector<char> buffer(64190);
  for (auto _ : state) {
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    benchmark::DoNotOptimize(::read(fd, buffer.data(), buffer.size()));
    ::close(fd);
  }
}

// The same with the one call more that KELMSGINFO cannot do without: a file
// nobody may write is refused also for root, so the file's mode is needed.
void BM_BareOpenStatRead64190Close(benchmark::State& state) {
  const std::string& path = files().typical;
  std::vector<char> buffer(64190);
  struct stat status;
  for (auto _ : state) {
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    benchmark::DoNotOptimize(::fstat(fd, &status));
    benchmark::DoNotOptimize(::read(fd, buffer.data(), buffer.size()));
    ::close(fd);
  }
}

void BM_KelMsgInfo(benchmark::State& state) {
  const std::string& path = files().typical;
  char to[37], from[37], subject[73], msgId[50], pid[100], dest[24], orig[24], attr[32];
  for (auto _ : state)
    benchmark::DoNotOptimize(
        KELMSGINFO(path.c_str(), to, from, subject, msgId, pid, dest, orig, attr));
}

// The message in memory, handed out by stand-ins for open, read and close.
std::string inMemory;
int openInMemory(const char*, kelpanto::platform::OpenMode, unsigned) { return 1000; }
long readInMemory(int, void* buffer, std::size_t size) {
  std::size_t n = std::min(size, inMemory.size());
  std::memcpy(buffer, inMemory.data(), n);
  return static_cast<long>(n);
}
int closeInMemory(int) { return 0; }
int statInMemory(int, kelpanto::platform::FileStatus* status) {
  *status = {};
  status->isRegular = true;
  status->size = inMemory.size();
  status->permissions = 0644;
  return 0;
}

void BM_KelMsgInfoWithoutSystemCalls(benchmark::State& state) {
  const std::string& path = files().typical;
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  inMemory = bytes.str();
  using kelpanto::platform::Operations;
  using kelpanto::platform::ScopedOperation;
  ScopedOperation open(&Operations::openFile, openInMemory);
  ScopedOperation read(&Operations::readFile, readInMemory);
  ScopedOperation close(&Operations::closeFile, closeInMemory);
  ScopedOperation stat(&Operations::statFile, statInMemory);
  char to[37], from[37], subject[73], msgId[50], pid[100], dest[24], orig[24], attr[32];
  for (auto _ : state)
    benchmark::DoNotOptimize(
        KELMSGINFO(path.c_str(), to, from, subject, msgId, pid, dest, orig, attr));
}

void BM_BareReadAndWrite1MiB(benchmark::State& state) {
  const Files& f = files();
  std::vector<char> buffer(64 * 1024);
  for (auto _ : state) {
    int in = ::open(f.large.c_str(), O_RDONLY | O_CLOEXEC);
    int out = ::open(f.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ::lseek(in, 190, SEEK_SET);
    for (long got; (got = ::read(in, buffer.data(), buffer.size())) > 0;)
      benchmark::DoNotOptimize(::write(out, buffer.data(), static_cast<std::size_t>(got)));
    ::close(in);
    ::close(out);
  }
  state.SetBytesProcessed(state.iterations() * (1 << 20));
}

void BM_KelWriteMsgToFile1MiB(benchmark::State& state) {
  const Files& f = files();
  for (auto _ : state)
    benchmark::DoNotOptimize(KELWRITEMSGTOFILE(f.large.c_str(), f.out.c_str(), state.range(0)));
  state.SetBytesProcessed(state.iterations() * (1 << 20));
}

BENCHMARK(BM_BareOpenRead64190Close)->Name("floor: open O_RDWR, read 64190, close");
BENCHMARK(BM_BareOpenStatRead64190Close)->Name("floor: open O_RDWR, fstat, read 64190, close");
BENCHMARK(BM_KelMsgInfo)->Name("KELMSGINFO");
BENCHMARK(BM_KelMsgInfoWithoutSystemCalls)->Name("KELMSGINFO, the file in memory");
BENCHMARK(BM_BareReadAndWrite1MiB)
    ->Name("floor: read and write 1 MiB")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KelWriteMsgToFile1MiB)
    ->Name("KELWRITEMSGTOFILE 1 MiB")
    ->Arg(0)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KelWriteMsgToFile1MiB)
    ->Name("KELWRITEMSGTOFILE 1 MiB, kludges kept")
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

PAIRED_BENCHMARK_MAIN(
    {{"KELMSGINFO", "floor: open O_RDWR, read 64190, close", 1.05},
     {"KELMSGINFO", "floor: open O_RDWR, fstat, read 64190, close", 0},
     {"floor: open O_RDWR, fstat, read 64190, close", "floor: open O_RDWR, read 64190, close", 0},
     {"KELWRITEMSGTOFILE 1 MiB/0", "floor: read and write 1 MiB", 0},
     {"KELWRITEMSGTOFILE 1 MiB, kludges kept/1", "floor: read and write 1 MiB", 0}})
