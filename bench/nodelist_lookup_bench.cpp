// NodeLookup on a 40,000-node nodelist, beside the least any lookup through
// such an index must pay (open, binary search with positioned reads, line
// read, close) and beside grep -m1 of the text (started directly, not
// through a shell); and the compiler's own run time on the same list (its
// CRC header line included, so the check is part of the work). Repetitions
// interleaved in one run.
//
//   nodelist_lookup_bench                         the benchmarks
//   nodelist_lookup_bench --write-fixture=DIR     only writes DIR/nodelist.txt,
//       DIR/nodelist.idx and DIR/addresses.txt (for the REXX benchmarks)
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "msgbase/ftn_address.h"
#include "nodelist/index_format.h"
#include "nodelist/node_lookup.h"
#include "nodelist/nodelist_compiler.h"
#include "nodelist_fixture.h"
#include "paired_runs.h"
#include "platform/platform.h"

extern char** environ;

namespace {

using namespace kelpanto;

struct Fixture : kelbench::NodelistFixture {
  std::vector<msgbase::FtnAddress> keys;  // the addresses, parsed
  std::uint64_t tableStart = 0, records = 0;
};

Fixture makeFixture(const std::string& dir) {
  Fixture f;
  static_cast<kelbench::NodelistFixture&>(f) = kelbench::writeNodelist(dir);
  std::vector<std::string> messages;
  nodelist::CompileSummary summary;
  std::string error;
  if (nodelist::compileNodelists(f.index, {f.text}, &messages, &summary, &error) !=
          nodelist::CompileStatus::ok ||
      !messages.empty()) {
    std::fprintf(stderr, "cannot compile the benchmark nodelist cleanly: %s%s\n", error.c_str(),
                 messages.empty() ? "" : messages[0].c_str());
    std::exit(1);
  }
  for (const std::string& text : f.addresses) {
    msgbase::FtnAddress a;
    a.parse(text.c_str());
    f.keys.push_back(a);
  }
  f.tableStart = nodelist::kHeaderSize + 2 + f.text.size() + 1 + 4;
  f.records = (std::filesystem::file_size(f.index) - f.tableStart) / nodelist::kRecordSize;
  return f;
}

Fixture& fixture() {
  static Fixture f =
      makeFixture(std::filesystem::temp_directory_path().string() + "/kelpanto-nodelist-bench");
  return f;
}

void BM_NodeLookup(benchmark::State& state) {
  Fixture& f = fixture();
  char line[600];
  std::size_t i = 0;
  for (auto _ : state) {
    auto status = nodelist::nodeLookup(f.index.c_str(), f.keys[i], line, sizeof line);
    if (status != nodelist::NodeLookupStatus::found) state.SkipWithError("not found");
    benchmark::DoNotOptimize(line);
    i = (i + 1) % f.keys.size();
  }
}
BENCHMARK(BM_NodeLookup)->Name("NodeLookup");

// The floor: what any lookup through the index costs at the least. It knows
// where the table starts and which file to open, and checks nothing.
void BM_BareIndexSearchFloor(benchmark::State& state) {
  Fixture& f = fixture();
  const platform::Operations& os = platform::posixOperations();
  char line[600];
  std::size_t i = 0;
  for (auto _ : state) {
    const msgbase::FtnAddress& key = f.keys[i];
    int fd = os.openFile(f.index.c_str(), platform::OpenMode::read, 0);
    std::uint64_t low = 0, high = f.records;
    std::uint32_t offset = 0;
    unsigned char r[nodelist::kRecordSize];
    while (low < high) {
      std::uint64_t mid = (low + high) / 2;
      os.readAt(fd, r, sizeof r, f.tableStart + mid * nodelist::kRecordSize);
      msgbase::FtnAddress a(nodelist::readLe16(r), nodelist::readLe16(r + 2),
                            nodelist::readLe16(r + 4), nodelist::readLe16(r + 6));
      if (a == key) {
        offset = nodelist::readLe32(r + 9);
        break;
      }
      if (a < key)
        low = mid + 1;
      else
        high = mid;
    }
    os.closeFile(fd);
    fd = os.openFile(f.text.c_str(), platform::OpenMode::read, 0);
    long n = os.readAt(fd, line, 512, offset);
    os.closeFile(fd);
    const void* end = std::memchr(line, '\n', n > 0 ? static_cast<std::size_t>(n) : 0);
    benchmark::DoNotOptimize(end);
    i = (i + 1) % f.keys.size();
  }
}
BENCHMARK(BM_BareIndexSearchFloor)->Name("floor: open, binary search, line read");

// What a script without the index would do: grep the text for the system.
void BM_GrepNodelistText(benchmark::State& state) {
  Fixture& f = fixture();
  std::size_t i = 0;
  for (auto _ : state) {
    std::string pattern = "," + f.systemNames[i] + ",";
    char* argv[] = {const_cast<char*>("grep"),
                    const_cast<char*>("-m1"),
                    const_cast<char*>("-qF"),
                    pattern.data(),
                    f.text.data(),
                    nullptr};
    pid_t pid;
    int status = 0;
    if (::posix_spawnp(&pid, "grep", nullptr, nullptr, argv, environ) != 0 ||
        ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
      state.SkipWithError("grep failed");
    i = (i + 7919) % f.systemNames.size();
  }
}
BENCHMARK(BM_GrepNodelistText)->Name("grep -m1 -qF of the text")->Unit(benchmark::kMicrosecond);

// In the process, without the tool's start; bench/nodelist_compile_bench
// compares the tool itself with a plain index builder.
void BM_Compile40000Nodes(benchmark::State& state) {
  Fixture& f = fixture();
  std::string index = f.dir + "/compiled.idx";
  for (auto _ : state) {
    std::vector<std::string> messages;
    nodelist::CompileSummary summary;
    std::string error;
    nodelist::compileNodelists(index, {f.text}, &messages, &summary, &error);
  }
}
BENCHMARK(BM_Compile40000Nodes)
    ->Name("compileNodelists, 40000 nodes")
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--write-fixture=", 16) == 0) {
      Fixture f = makeFixture(argv[i] + 16);
      std::ofstream out(f.dir + "/addresses.txt");
      for (const std::string& a : f.addresses) out << a << "\n";
      return 0;
    }
  }
  return kelbench::runPaired(argc, argv,
                             {{"NodeLookup", "floor: open, binary search, line read", 1.0},
                              {"NodeLookup", "grep -m1 -qF of the text", 0}});
}
