// The interpreter's API is looked up in the running process rather than
// linked, so the library loads in any program; a REXX interpreter that loads
// it brings the functions along.
#include <dlfcn.h>

#include "platform/posix.h"

namespace kelpanto::platform::posix {

namespace {

template <typename Function>
Function* hostFunction(const char* name) {
  // Looked up on every use: cheap next to the call itself, and it keeps the
  // answer right for a library loaded before the interpreter was.
  return reinterpret_cast<Function*>(::dlsym(RTLD_DEFAULT, name));
}

using RegisterFunctionDll = unsigned long(const char*, const char*, const char*);
using VariablePool = unsigned long(SHVBLOCK*);
using AllocateMemory = void*(unsigned long);

}  // namespace

unsigned long rexxRegisterFunctionDll(const char* name, const char* module, const char* entry) {
  auto* function = hostFunction<RegisterFunctionDll>("RexxRegisterFunctionDll");
  return function ? function(name, module, entry) : 1;
}

unsigned long rexxVariablePool(SHVBLOCK* request) {
  auto* function = hostFunction<VariablePool>("RexxVariablePool");
  return function ? function(request) : 1;
}

void* rexxAllocateMemory(unsigned long size) {
  auto* function = hostFunction<AllocateMemory>("RexxAllocateMemory");
  return function ? function(size) : nullptr;
}

bool rexxHostPresent() { return hostFunction<VariablePool>("RexxVariablePool") != nullptr; }

}  // namespace kelpanto::platform::posix
