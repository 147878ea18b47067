// Every REXX handler with any argument count, omitted arguments, NULs inside
// arguments and result buffers of 0, 1 and 256 bytes: the handler answers 0
// or 40, never writes past the buffer it was given, and a longer result
// comes in memory from the host. The host is played here (variable pool,
// memory, registration); shutdown is a double that always fails. Every
// argument is kept inside the scratch folder ("/" read as "_"), which holds
// a message, an index and its nodelist at the start of every run.
#include <dirent.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "kelpanto.h"
#include "nodelist/nodelist_compiler.h"
#include "platform/platform.h"
#include "rexx/handlers.h"

namespace {

using kelpanto::fuzz::check;
namespace platform = kelpanto::platform;

RexxFunctionHandler* const kHandlers[] = {
    RXKELLOADFUNCS,      RXKELPANTOVERSION, RXKELCRC32,   RXKELWILDCARD, RXKELWILDCARDI,
    RXKELWILDCARDQ,      RXKELWILDCARDQI,   RXKELMSGINFO, RXKELMAXMSG,   RXKELSENDMAIL,
    RXKELWRITEMSGTOFILE, RXKELMOVEFILETO,   RXKELREBOOT,  RXKELNODELIST, RXKELNODEINFO};

std::vector<void*> hostMemory;

// Reads every byte of a text the handler hands over, so that the address
// sanitizer sees a length that runs past its memory.
volatile unsigned readSink;

void readAll(const char* text, unsigned long length) {
  unsigned sum = 0;
  for (unsigned long i = 0; i < length; ++i) sum += static_cast<unsigned char>(text[i]);
  readSink = sum;
}

unsigned long variablePool(SHVBLOCK* request) {
  for (SHVBLOCK* b = request; b != nullptr; b = b->shvnext) {
    check(b->shvname.strptr != nullptr, "variable without a name");
    readAll(b->shvname.strptr, b->shvname.strlength);
    readAll(b->shvvalue.strptr, b->shvvalue.strlength);
    b->shvret = 0;
  }
  return 0;
}

void* allocate(unsigned long size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  hostMemory.push_back(p);
  return p;
}

unsigned long registerFunction(const char*, const char*, const char*) { return 0; }
unsigned failShutdown() { return 110; }
unsigned openShutdown(long*) { return 110; }
unsigned requestRestart(long) { return 110; }

std::string fixtureMessage, fixtureIndex, fixtureNodelist;

void setUp() {
  static bool done = [] {
    kelpanto::fuzz::enterScratchFolder();
    ::setenv("KELPANTO_PROFILE", "profile.ini", 1);
    platform::Operations& ops = platform::operations();
    ops.rexxVariablePool = variablePool;
    ops.rexxAllocateMemory = allocate;
    ops.rexxRegisterFunctionDll = registerFunction;
    ops.openShutdownDevice = openShutdown;
    ops.shutdownFileSystems = failShutdown;
    ops.requestRestart = requestRestart;
    ops.closeShutdownDevice = requestRestart;
    const char* path = KELSENDMAIL(".", "Sysop", "Sender", "2:50/20", "2:50/7.1", "Subject",
                                   "2:1/1 1", "PKD", "fuzz", "Hello\r\1X\r");
    check(path != nullptr, "no fixture message");
    fixtureMessage = kelpanto::fuzz::readWhole(path);
    fixtureNodelist =
        "Zone,2,Z,Here,Sam_Sysop,1,300,CM\nHost,50,H,There,Al,1,300\n,7,N,Town,Bo,1,300,MO\n";
    std::vector<kelpanto::nodelist::ListedLine> lines;
    std::vector<std::string> messages;
    kelpanto::nodelist::CompileSummary summary;
    kelpanto::nodelist::parseNodelist(fixtureNodelist, "n", 1, &lines, &messages, &summary);
    fixtureIndex = kelpanto::nodelist::buildIndex({"n"}, lines, &messages, &summary);
    return true;
  }();
  (void)done;
  // A fresh folder for every run: whatever the last run wrote or moved goes.
  if (DIR* dir = ::opendir(".")) {
    while (dirent* entry = ::readdir(dir))
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
        ::unlink(entry->d_name);
    ::closedir(dir);
  }
  kelpanto::fuzz::writeWhole("1.msg", fixtureMessage);
  kelpanto::fuzz::writeWhole("index", fixtureIndex);
  kelpanto::fuzz::writeWhole("n", fixtureNodelist);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  setUp();
  FuzzedDataProvider input(data, size);
  RexxFunctionHandler* handler =
      kHandlers[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kHandlers) - 1)];
  unsigned long argc = input.ConsumeIntegralInRange<unsigned long>(0, 12);
  const std::size_t bufferSizes[] = {0, 1, 256};
  std::size_t bufferSize = bufferSizes[input.ConsumeIntegralInRange<int>(0, 2)];

  std::vector<std::string> texts(argc);
  std::vector<RXSTRING> argv(argc);
  for (unsigned long i = 0; i < argc; ++i) {
    bool omitted = input.ConsumeIntegralInRange<int>(0, 7) == 0;
    texts[i] = kelpanto::fuzz::confined(input.ConsumeRandomLengthString(64));
    argv[i].strlength = omitted ? 0 : texts[i].size();
    argv[i].strptr = omitted ? nullptr : texts[i].data();
  }
  // Exactly the bytes offered, so that one byte more is seen.
  char* buffer = static_cast<char*>(std::malloc(bufferSize == 0 ? 1 : bufferSize));
  RXSTRING result{bufferSize, buffer};
  unsigned long rc = handler("FUZZ", argc, argc == 0 ? nullptr : argv.data(), "SESSION", &result);
  check(rc == 0 || rc == 40, "return code");
  if (rc == 0 && result.strptr != nullptr) {
    bool ours = result.strptr == buffer;
    bool host = false;
    for (void* p : hostMemory) host = host || p == result.strptr;
    check(ours || host, "result in memory the host did not give");
    if (ours) check(result.strlength <= bufferSize, "result longer than its buffer");
    readAll(result.strptr, result.strlength);
  }
  for (void* p : hostMemory) std::free(p);
  hostMemory.clear();
  std::free(buffer);
  return 0;
}
