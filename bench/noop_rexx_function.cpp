// REXX external functions that do the least a library function can: the
// floors against which the scripts beside them measure the library. Built
// only for those comparisons; they link nothing of the library.
//   KELBENCHNOOP          answers one character (the cost of any external call)
//   KELBENCHLOADSEVEN     reads a file of value rows, one per line, seven
//                         values a row separated by tabs (the LF that ends
//                         the seventh value is the line's own)
//   KELBENCHSETSEVEN      sets STEM.SYSOP, .NAME, .LOCATION, .CM, .LO, .MO
//                         and .STR (STEM its third argument) in one
//                         variable-pool request, to the values of the next
//                         row, round and round, and answers OK: what
//                         RxKelNodeinfo sets, and nothing else
#include <dlfcn.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/rexx_saa.h"

namespace {

using VariablePool = unsigned long(SHVBLOCK*);

VariablePool* variablePool() {
  static VariablePool* pool =
      reinterpret_cast<VariablePool*>(::dlsym(RTLD_DEFAULT, "RexxVariablePool"));
  return pool;
}

struct Row {
  std::string values[7];
};
std::vector<Row> rows;
std::size_t nextRow = 0;

}  // namespace

extern "C" __attribute__((visibility("default"))) unsigned long KELBENCHNOOP(const char*,
                                                                             unsigned long,
                                                                             RXSTRING*, const char*,
                                                                             RXSTRING* result) {
  result->strptr[0] = '0';
  result->strlength = 1;
  return 0;
}

extern "C" __attribute__((visibility("default"))) unsigned long KELBENCHLOADSEVEN(
    const char*, unsigned long argc, RXSTRING* argv, const char*, RXSTRING* result) {
  if (argc != 1 || argv[0].strptr == nullptr) return 40;
  rows.clear();
  nextRow = 0;
  std::ifstream in(argv[0].strptr, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    Row row;
    std::size_t at = 0;
    for (int i = 0; i < 6; ++i) {
      std::size_t tab = line.find('\t', at);
      if (tab == std::string::npos) return 40;
      row.values[i] = line.substr(at, tab - at);
      at = tab + 1;
    }
    row.values[6] = line.substr(at) + "\n";
    rows.push_back(std::move(row));
  }
  std::string count = std::to_string(rows.size());
  std::memcpy(result->strptr, count.data(), count.size());
  result->strlength = count.size();
  return 0;
}

extern "C" __attribute__((visibility("default"))) unsigned long KELBENCHSETSEVEN(
    const char*, unsigned long argc, RXSTRING* argv, const char*, RXSTRING* result) {
  if (argc != 3 || argv[2].strptr == nullptr || variablePool() == nullptr || rows.empty())
    return 40;
  static const char* const kTails[7] = {"SYSOP", "NAME", "LOCATION", "CM", "LO", "MO", "STR"};
  const Row& row = rows[nextRow];
  nextRow = (nextRow + 1) % rows.size();
  const char* stem = argv[2].strptr;
  std::size_t stemSize = std::strlen(stem);
  if (stemSize > 190) return 40;
  char names[7][200];
  SHVBLOCK blocks[7];
  for (int i = 0; i < 7; ++i) {
    std::size_t tailSize = std::strlen(kTails[i]);
    std::memcpy(names[i], stem, stemSize);
    names[i][stemSize] = '.';
    std::memcpy(names[i] + stemSize + 1, kTails[i], tailSize + 1);
    blocks[i].shvnext = i < 6 ? &blocks[i + 1] : nullptr;
    blocks[i].shvname.strptr = names[i];
    blocks[i].shvname.strlength = blocks[i].shvnamelen = stemSize + 1 + tailSize;
    blocks[i].shvvalue.strptr = const_cast<char*>(row.values[i].data());
    blocks[i].shvvalue.strlength = blocks[i].shvvaluelen = row.values[i].size();
    blocks[i].shvcode = RXSHV_SYSET;
    blocks[i].shvret = 0;
  }
  variablePool()(blocks);
  std::memcpy(result->strptr, "OK", 2);
  result->strlength = 2;
  return 0;
}
