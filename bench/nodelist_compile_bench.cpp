// kelnodec, the tool, compiling the benchmark's 40,000-node nodelist (with
// its CRC header line, so the check is part of the work) beside a plain
// index builder run the same way, as a process of its own: it reads the
// whole file, checks the CRC-16 with a table, splits the lines in place,
// sorts stably and writes the same index the same way (a new file beside
// the target, synced, renamed over it, the folder synced). Both are timed from start to exit;
// their peak memory comes from GNU time (/usr/bin/time), one run each per
// repetition, untimed.
// Before anything is timed the two indexes are compared byte for byte.
//
//   nodelist_compile_bench                       the benchmarks
//   nodelist_compile_bench --plain-builder INDEX NODELIST
//                                                the floor alone
// The tool is looked for beside the benchmarks (../tools/kelnodec), or
// where KELNODEC names it.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "nodelist_fixture.h"
#include "paired_runs.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// --- the plain builder -------------------------------------------------

constexpr std::array<std::uint16_t, 256> crcTable() {
  std::array<std::uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned crc = i << 8;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
    table[i] = static_cast<std::uint16_t>(crc);
  }
  return table;
}

struct Record {
  std::uint16_t zone, net, node, point;
  std::uint32_t offset;
};

bool caseless(std::string_view a, const char* b) {
  std::size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if ((a[i] | 0x20) != b[i]) return false;
  return true;
}

int plainBuilder(const char* indexPath, const char* nodelistPath) {
  int fd = ::open(nodelistPath, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 1;
  struct stat st;
  ::fstat(fd, &st);
  std::vector<char> text(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  for (ssize_t n; got < text.size() && (n = ::read(fd, text.data() + got, text.size() - got)) > 0;)
    got += static_cast<std::size_t>(n);
  ::close(fd);
  char* begin = text.data();
  char* end = begin + got;
  if (char* z = static_cast<char*>(std::memchr(begin, 0x1A, got))) end = z;

  // The CRC of everything after the first line against the number it ends in.
  char* firstEnd =
      static_cast<char*>(std::memchr(begin, '\n', static_cast<std::size_t>(end - begin)));
  char* bodyStart = firstEnd != nullptr ? firstEnd + 1 : end;
  static constexpr std::array<std::uint16_t, 256> table = crcTable();
  unsigned crc = 0;
  for (const char* p = bodyStart; p < end; ++p)
    crc = ((crc << 8) ^ table[((crc >> 8) ^ static_cast<unsigned char>(*p)) & 0xFF]) & 0xFFFF;
  const char* digits = firstEnd != nullptr ? firstEnd : end;
  while (digits > begin && (digits[-1] == '\r' || digits[-1] == ' ')) --digits;
  const char* d = digits;
  while (d > begin && d[-1] >= '0' && d[-1] <= '9') --d;
  if (static_cast<unsigned>(std::atoi(std::string(d, digits).c_str())) != crc)
    std::fprintf(stderr, "CRC mismatch\n");

  std::vector<Record> records;
  records.reserve(static_cast<std::size_t>(end - begin) / 40);
  std::uint16_t zone = 0, net = 0;
  for (char* line = begin; line < end;) {
    char* eol = static_cast<char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
    char* next = eol != nullptr ? eol + 1 : end;
    if (*line != ';' && *line != '\r' && *line != '\n') {
      char* comma =
          static_cast<char*>(std::memchr(line, ',', static_cast<std::size_t>(next - line)));
      if (comma != nullptr) {
        std::string_view keyword(line, static_cast<std::size_t>(comma - line));
        unsigned number = 0;
        for (const char* p = comma + 1; *p >= '0' && *p <= '9'; ++p)
          number = number * 10 + static_cast<unsigned>(*p - '0');
        auto n = static_cast<std::uint16_t>(number);
        std::uint32_t offset = static_cast<std::uint32_t>(line - begin);
        if (caseless(keyword, "zone")) {
          zone = net = n;
          records.push_back({n, n, 0, 0, offset});
        } else if (caseless(keyword, "host") || caseless(keyword, "region")) {
          net = n;
          records.push_back({zone, n, 0, 0, offset});
        } else {
          records.push_back({zone, net, n, 0, offset});
        }
      }
    }
    line = next;
  }
  std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
    if (a.zone != b.zone) return a.zone < b.zone;
    if (a.net != b.net) return a.net < b.net;
    if (a.node != b.node) return a.node < b.node;
    return a.point < b.point;
  });

  std::size_t nameSize = std::strlen(nodelistPath) + 1;
  std::vector<unsigned char> out;
  out.reserve(8 + 2 + nameSize + 4 + 13 * records.size());
  out.insert(out.end(), {'K', 'E', 'L', 'N', 'O', 'D', 0, 1});
  out.push_back(static_cast<unsigned char>(nameSize));
  out.push_back(static_cast<unsigned char>(nameSize >> 8));
  out.insert(out.end(), nodelistPath, nodelistPath + nameSize);
  out.insert(out.end(), 4, 0);
  const Record* kept = nullptr;
  for (const Record& r : records) {
    if (kept != nullptr && kept->zone == r.zone && kept->net == r.net && kept->node == r.node &&
        kept->point == r.point)
      continue;
    kept = &r;
    for (std::uint16_t v : {r.zone, r.net, r.node, r.point}) {
      out.push_back(static_cast<unsigned char>(v));
      out.push_back(static_cast<unsigned char>(v >> 8));
    }
    out.push_back(1);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(r.offset >> (8 * i)));
  }
  std::string temporary = std::string(indexPath) + ".tmp" + std::to_string(::getpid());
  fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0 || ::write(fd, out.data(), out.size()) != static_cast<ssize_t>(out.size())) return 1;
  ::fsync(fd);
  ::close(fd);
  if (::rename(temporary.c_str(), indexPath) != 0) return 1;
  std::string folder = fs::path(indexPath).parent_path().string();
  int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return 0;
}

// --- the benchmarks ----------------------------------------------------

std::string selfPath, toolPath;

const kelbench::NodelistFixture& fixture() {
  static kelbench::NodelistFixture f = kelbench::writeNodelist(
      fs::temp_directory_path().string() + "/kelpanto-compile-bench-" + std::to_string(::getpid()));
  return f;
}

// Runs argv to its end; its wall time in seconds.
bool runProcess(std::vector<std::string> words, double* seconds) {
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  // What the tools print (kelnodec's summary) goes nowhere.
  posix_spawn_file_actions_t quiet;
  ::posix_spawn_file_actions_init(&quiet);
  ::posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  auto start = std::chrono::steady_clock::now();
  pid_t pid;
  int spawned = ::posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) return false;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return false;
  *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The peak memory of a run in KiB, or 0 where it cannot be had. A child
// spawned from this process would be charged this process's own pages (the
// kernel counts the memory the child had when it started its program), so
// GNU time, a small process, starts the program and reports its peak.
long peakKib(std::vector<std::string> words, const std::string& report) {
  if (!fs::exists("/usr/bin/time")) return 0;
  words.insert(words.begin(), {"/usr/bin/time", "-f", "%M", "-o", report});
  double ignored;
  if (!runProcess(words, &ignored)) return 0;
  std::FILE* file = std::fopen(report.c_str(), "r");
  long kib = 0;
  if (file == nullptr || std::fscanf(file, "%ld", &kib) != 1) kib = 0;
  if (file != nullptr) std::fclose(file);
  return kib;
}

std::vector<std::string> command(bool tool, const std::string& index) {
  const kelbench::NodelistFixture& f = fixture();
  if (tool) return {toolPath, "-o", index, f.text};
  return {selfPath, "--plain-builder", index, f.text};
}

void compile(benchmark::State& state, bool tool) {
  const kelbench::NodelistFixture& f = fixture();
  std::string index = f.dir + (tool ? "/tool.idx" : "/plain.idx");
  for (auto _ : state) {
    double seconds = 0;
    if (!runProcess(command(tool, index), &seconds)) state.SkipWithError("the compile failed");
    state.SetIterationTime(seconds);
  }
  // One run more, untimed, for the peak memory.
  state.counters["peak memory, KiB"] =
      static_cast<double>(peakKib(command(tool, index), index + ".peak"));
}

// The two indexes must be the same bytes, or the floor measures other work.
bool sameIndexes() {
  const kelbench::NodelistFixture& f = fixture();
  double s;
  std::string a = f.dir + "/check-tool.idx", b = f.dir + "/check-plain.idx";
  if (!runProcess(command(true, a), &s) || !runProcess(command(false, b), &s)) return false;
  auto read = [](const std::string& path) {
    std::vector<char> bytes(fs::file_size(path));
    std::FILE* file = std::fopen(path.c_str(), "rb");
    std::size_t n = std::fread(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    bytes.resize(n);
    return bytes;
  };
  return read(a) == read(b);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--plain-builder") == 0)
    return plainBuilder(argv[2], argv[3]);
  selfPath = fs::canonical("/proc/self/exe").string();
  const char* given = std::getenv("KELNODEC");
  toolPath =
      given != nullptr ? given : (fs::path(selfPath).parent_path() / "../tools/kelnodec").string();
  if (!fs::exists(toolPath)) {
    std::fprintf(stderr, "%s is missing: build the tools, or name kelnodec in KELNODEC\n",
                 toolPath.c_str());
    return 1;
  }
  if (!sameIndexes()) {
    std::fprintf(stderr, "kelnodec and the plain builder wrote different indexes\n");
    return 1;
  }
  benchmark::RegisterBenchmark("kelnodec, 40000 nodes",
                               [](benchmark::State& s) { compile(s, true); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(10);
  benchmark::RegisterBenchmark("floor: plain index builder",
                               [](benchmark::State& s) { compile(s, false); })
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(10);
  int rc = kelbench::runPaired(argc, argv,
                               {{"kelnodec, 40000 nodes", "floor: plain index builder", 1.15}});
  std::error_code ignored;
  fs::remove_all(fixture().dir, ignored);
  return rc;
}
