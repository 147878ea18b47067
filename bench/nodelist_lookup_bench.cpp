// NodeLookup on a 40,000-node nodelist, beside the least any lookup through
// such an index must pay (open, binary search with positioned reads, line
// read, close), beside a grep of the text, and the compiler's run time.
//
//   nodelist_lookup_bench                         the benchmarks
//   nodelist_lookup_bench --write-fixture=DIR     only writes DIR/nodelist.txt,
//       DIR/nodelist.idx and DIR/addresses.txt (for nodelist_rexx_bench.sh)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "msgbase/ftn_address.h"
#include "nodelist/index_format.h"
#include "nodelist/node_lookup.h"
#include "nodelist/nodelist_compiler.h"
#include "platform/platform.h"

namespace {

using namespace kelpanto;

// Counts every entry line, zone and host lines included, so slightly fewer addresses than this can
// be looked up.
constexpr int kNodes = 40000;

// The two vectors run in parallel: entry i of each describes the same node, and any reordering
// must move both alike. The last two fields serve only the bare search, which does not parse the
// index header itself.
struct Fixture {
  std::string dir, text, index;
  std::vector<msgbase::FtnAddress> addresses;  // in a shuffled order
  std::vector<std::string> systemNames;        // unique per node, same order
  std::uint64_t tableStart = 0, records = 0;
};

// Writes the text, compiles it, then shuffles the keys and works out where the index's record
// table lies. Zone 1 takes 1 + 100 * 201 = 20101 entries; zone 2 gets the remaining 19899 and
// stops at node 199 of net 198. The two zone entries never enter the address list, which leaves
// 39998 keys.
Fixture makeFixture(const std::string& dir) {
  Fixture f;
  f.dir = dir;
  f.text = dir + "/nodelist.txt";
  f.index = dir + "/nodelist.idx";
  std::filesystem::create_directories(dir);
  std::ofstream out(f.text, std::ios::binary);
  out << ";A Benchmark nodelist\r\n";
  int count = 0;
  for (int zone = 1; count < kNodes; ++zone) {
    out << "Zone," << zone << ",Zone_" << zone << ",Somewhere,Zone_Coordinator,000-0-0,300,CM\r\n";
    ++count;
    for (int net = 100; net < 200 && count < kNodes; ++net) {
      out << "Host," << net << ",Net_" << zone << "_" << net
          << ",Somewhere,Net_Coordinator,000-0-0,300,CM,XA\r\n";
      f.addresses.emplace_back(zone, net, 0);
      f.systemNames.push_back("Net_" + std::to_string(zone) + "_" + std::to_string(net));
      ++count;
      for (int node = 1; node <= 200 && count < kNodes; ++node, ++count) {
        std::string name = "System_" + std::to_string(zone) + "_" + std::to_string(net) + "_" +
                           std::to_string(node);
        out << (node % 40 == 1 ? "Hub," : ",") << node << "," << name
            << ",Some_Town,Some_Sysop,49-30-555-" << node << ",33600,CM,XA,V34,MO\r\n";
        f.addresses.emplace_back(zone, net, node);
        f.systemNames.push_back(name);
      }
    }
  }
  out << '\x1A';
  // The compiler opens the text by its path, so the buffered tail must have reached the file
  // first.
  out.close();
  std::vector<std::string> messages;
  nodelist::CompileSummary summary;
  std::string error;
  if (nodelist::compileNodelists(f.index, {f.text}, &messages, &summary, &error) !=
      nodelist::CompileStatus::ok) {
    std::fprintf(stderr, "cannot compile the benchmark nodelist: %s\n", error.c_str());
    std::exit(1);
  }
  // The fixed seed repeats the same order from run to run. Shuffling positions instead of the
  // vectors lets one permutation serve both, and keeps successive lookups from walking
  // neighbouring records.
  std::mt19937 random(40000);
  std::vector<std::size_t> order(f.addresses.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), random);
  std::vector<msgbase::FtnAddress> addresses;
  std::vector<std::string> names;
  for (std::size_t i : order) {
    addresses.push_back(f.addresses[i]);
    names.push_back(f.systemNames[i]);
  }
  f.addresses = std::move(addresses);
  f.systemNames = std::move(names);
  // Holds for an index of one nodelist: header, two-byte path length, the path with its NUL, four
  // more bytes. With an 8-byte header and a 41-character path the table starts at 8 + 2 + 41 + 1 +
  // 4 = 56.
  f.tableStart = nodelist::kHeaderSize + 2 + f.text.size() + 1 + 4;
  f.records = (std::filesystem::file_size(f.index) - f.tableStart) / nodelist::kRecordSize;
  return f;
}

// Built on the first call and then shared. Each benchmark calls it ahead of its loop, so the
// building is not timed.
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
    auto status = nodelist::nodeLookup(f.index.c_str(), f.addresses[i], line, sizeof line);
    if (status != nodelist::NodeLookupStatus::found) state.SkipWithError("not found");
    benchmark::DoNotOptimize(line);
    i = (i + 1) % f.addresses.size();
  }
}
BENCHMARK(BM_NodeLookup);

// The floor: what any lookup through the index costs at the least. It knows
// where the table starts and which file to open, and checks nothing.
void BM_BareIndexSearchFloor(benchmark::State& state) {
  Fixture& f = fixture();
  const platform::Operations& os = platform::posixOperations();
  char line[600];
  std::size_t i = 0;
  for (auto _ : state) {
    const msgbase::FtnAddress& key = f.addresses[i];
    int fd = os.openFile(f.index.c_str(), platform::OpenMode::read, 0);
    // The key, if present, lies in [low, high). The halving needs records sorted in the order of
    // the address's own comparison; 40000 records take at most 16 reads.
    std::uint64_t low = 0, high = f.records;
    std::uint32_t offset = 0;
    unsigned char r[nodelist::kRecordSize];
    while (low < high) {
      std::uint64_t mid = (low + high) / 2;
      os.readAt(fd, r, sizeof r, f.tableStart + mid * nodelist::kRecordSize);
      msgbase::FtnAddress a(nodelist::readLe16(r), nodelist::readLe16(r + 2),
                            nodelist::readLe16(r + 4), nodelist::readLe16(r + 6));
      if (a == key) {
        // Four 16-bit address parts fill bytes 0 to 7, and the line's offset in the text starts at
        // byte 9.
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
    i = (i + 1) % f.addresses.size();
  }
}
BENCHMARK(BM_BareIndexSearchFloor);

// What a script without the index would do: grep the text for the system.
void BM_GrepNodelistText(benchmark::State& state) {
  Fixture& f = fixture();
  std::size_t i = 0;
  for (auto _ : state) {
    // The commas on both sides match the whole name field, so System_1_100_1 does not also hit
    // System_1_100_10. The time includes starting a shell and grows with the line's depth in the
    // file, as -m1 stops at the first match.
    std::string command = "grep -m1 -F '," + f.systemNames[i] + ",' " + f.text + " >/dev/null";
    if (std::system(command.c_str()) != 0) state.SkipWithError("grep failed");
    // The stride shares no factor with the 39998 names, so every name comes up before one repeats.
    i = (i + 7919) % f.systemNames.size();
  }
}
BENCHMARK(BM_GrepNodelistText)->Unit(benchmark::kMicrosecond);

void BM_Compile40000Nodes(benchmark::State& state) {
  Fixture& f = fixture();
  // A separate target leaves the index that the lookups search untouched.
  std::string index = f.dir + "/compiled.idx";
  for (auto _ : state) {
    std::vector<std::string> messages;
    nodelist::CompileSummary summary;
    std::string error;
    nodelist::compileNodelists(index, {f.text}, &messages, &summary, &error);
  }
}
BENCHMARK(BM_Compile40000Nodes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    // Looked for before the benchmark library sees the arguments; 16 is the length of the prefix,
    // so the directory begins right after it.
    if (std::strncmp(argv[i], "--write-fixture=", 16) == 0) {
      Fixture f = makeFixture(argv[i] + 16);
      std::ofstream out(f.dir + "/addresses.txt");
      for (const msgbase::FtnAddress& a : f.addresses) out << a.text().view() << "\n";
      return 0;
    }
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
