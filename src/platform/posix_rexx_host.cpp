// The interpreter's API is looked up in the running process rather than
// linked, so the library loads in any program; a REXX interpreter that loads
// it brings the functions along.
#include <dlfcn.h>

#include <atomic>
#include <cstdlib>

#include "platform/posix.h"

namespace kelpanto::platform::posix {

namespace {

// Remembered once found; looked up again while missing, so that a library
// loaded before the interpreter still finds it later. A data race on the
// cache is harmless: every thread stores the same pointer.
template <typename Function>
Function* hostFunction(const char* name, std::atomic<Function*>& cache) {
  Function* function = cache.load(std::memory_order_relaxed);
  if (function == nullptr) {
    function = reinterpret_cast<Function*>(::dlsym(RTLD_DEFAULT, name));
    cache.store(function, std::memory_order_relaxed);
  }
  return function;
}

using RegisterFunctionDll = unsigned long(const char*, const char*, const char*);
using VariablePool = unsigned long(SHVBLOCK*);
using AllocateMemory = void*(unsigned long);

std::atomic<RegisterFunctionDll*> registerCache{nullptr};
std::atomic<VariablePool*> poolCache{nullptr};
std::atomic<AllocateMemory*> allocateCache{nullptr};

}  // namespace

unsigned long rexxRegisterFunctionDll(const char* name, const char* module, const char* entry) {
  auto* function = hostFunction("RexxRegisterFunctionDll", registerCache);
  return function ? function(name, module, entry) : 1;
}

unsigned long rexxVariablePool(SHVBLOCK* request) {
  auto* function = hostFunction("RexxVariablePool", poolCache);
  return function ? function(request) : RXSHV_NOAVL;
}

void* rexxAllocateMemory(unsigned long size) {
  // Where the interpreter is missing (a C program, a test calling a handler
  // directly) or has nothing left, the C heap serves.
  auto* function = hostFunction("RexxAllocateMemory", allocateCache);
  void* memory = function ? function(size) : nullptr;
  return memory != nullptr ? memory : std::malloc(size);
}

}  // namespace kelpanto::platform::posix
