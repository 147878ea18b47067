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
//   KELBENCHBARELOOKUP    (index, address, ignored) the sysop field of the
//                         node's line, found the least costly way there is
//                         through an index of one nodelist: open, a binary
//                         search with positioned reads, one read of the
//                         line, close; no check of anything
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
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

extern "C" __attribute__((visibility("default"))) unsigned long KELBENCHBARELOOKUP(
    const char*, unsigned long argc, RXSTRING* argv, const char*, RXSTRING* result) {
  if (argc != 3 || argv[0].strptr == nullptr || argv[1].strptr == nullptr) return 40;
  unsigned short key[4] = {0, 0, 0, 0};
  if (std::sscanf(argv[1].strptr, "%hu:%hu/%hu.%hu", &key[0], &key[1], &key[2], &key[3]) < 3)
    return 40;
  auto le16 = [](const unsigned char* p) { return static_cast<unsigned>(p[0] | p[1] << 8); };
  int fd = ::open(argv[0].strptr, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 40;
  unsigned char head[10];
  struct stat st;
  if (::pread(fd, head, sizeof head, 0) != sizeof head || ::fstat(fd, &st) != 0)
    return ::close(fd), 40;
  unsigned nameLength = le16(head + 8);
  char name[600];
  if (nameLength > sizeof name || ::pread(fd, name, nameLength, 10) != nameLength)
    return ::close(fd), 40;
  std::uint64_t tableStart = 10 + nameLength + 4;
  std::uint64_t low = 0, high = (static_cast<std::uint64_t>(st.st_size) - tableStart) / 13;
  std::uint32_t offset = 0;
  bool found = false;
  while (low < high && !found) {
    std::uint64_t mid = (low + high) / 2;
    unsigned char r[13];
    if (::pread(fd, r, sizeof r, static_cast<off_t>(tableStart + mid * 13)) != sizeof r) break;
    int c = 0;
    for (int i = 0; i < 4 && c == 0; ++i)
      c = le16(r + 2 * i) < key[i] ? -1 : le16(r + 2 * i) > key[i] ? 1 : 0;
    if (c == 0) {
      offset = r[9] | r[10] << 8 | r[11] << 16 | static_cast<std::uint32_t>(r[12]) << 24;
      found = true;
    } else if (c < 0) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  ::close(fd);
  if (!found) return 40;
  fd = ::open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 40;
  char line[512];
  ssize_t n = ::pread(fd, line, sizeof line - 1, offset);
  ::close(fd);
  if (n <= 0) return 40;
  line[n] = 0;
  const char* p = line;
  for (int comma = 0; comma < 4 && p != nullptr; ++comma) {
    p = std::strchr(p, ',');
    if (p != nullptr) ++p;
  }
  if (p == nullptr) return 40;
  std::size_t size = std::strcspn(p, ",\r\n");
  if (size > result->strlength) size = result->strlength;  // the supplied buffer, 256 bytes
  for (std::size_t i = 0; i < size; ++i) result->strptr[i] = p[i] == '_' ? ' ' : p[i];
  result->strlength = size;
  return 0;
}
