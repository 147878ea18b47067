// REXX external functions that do the least a library function can: the
// floors against which the scripts beside them measure the library. Built
// only for those comparisons; they link nothing of the library.
//   KELBENCHNOOP        answers one character (the cost of any external call)
//   KELBENCHSETSEVEN    sets STEM.SYSOP, .NAME, .LOCATION, .CM, .LO, .MO and
//                       .STR (STEM its third argument) to a nodelist line's
//                       values in one variable-pool request, the seven
//                       variables RxKelNodeinfo sets, and answers OK
#include <dlfcn.h>

#include <cstring>

#include "platform/rexx_saa.h"

namespace {

using VariablePool = unsigned long(SHVBLOCK*);

VariablePool* variablePool() {
  static VariablePool* pool =
      reinterpret_cast<VariablePool*>(::dlsym(RTLD_DEFAULT, "RexxVariablePool"));
  return pool;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) unsigned long KELBENCHNOOP(const char*,
                                                                             unsigned long,
                                                                             RXSTRING*, const char*,
                                                                             RXSTRING* result) {
  result->strptr[0] = '0';
  result->strlength = 1;
  return 0;
}

extern "C" __attribute__((visibility("default"))) unsigned long KELBENCHSETSEVEN(
    const char*, unsigned long argc, RXSTRING* argv, const char*, RXSTRING* result) {
  if (argc != 3 || argv[2].strptr == nullptr || variablePool() == nullptr) return 40;
  // The values of a line of the benchmark's nodelist.
  static const char* const kTails[7] = {"SYSOP", "NAME", "LOCATION", "CM", "LO", "MO", "STR"};
  static const char* const kValues[7] = {
      "Some Sysop",
      "System 1 100 17",
      "Some Town",
      "1",
      "0",
      "1",
      ",17,System_1_100_17,Some_Town,Some_Sysop,49-30-555-17,33600,CM,XA,V34,MO\n"};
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
    blocks[i].shvvalue.strptr = const_cast<char*>(kValues[i]);
    blocks[i].shvvalue.strlength = blocks[i].shvvaluelen = std::strlen(kValues[i]);
    blocks[i].shvcode = RXSHV_SYSET;
    blocks[i].shvret = 0;
  }
  variablePool()(blocks);
  std::memcpy(result->strptr, "OK", 2);
  result->strlength = 2;
  return 0;
}
