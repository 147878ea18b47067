// Calling REXX handlers the way the interpreter does, and recording what
// they ask of the variable pool, for the tests of every subsystem.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/rexx_saa.h"

namespace kelpanto::testing {

// One call: the arguments (null for an omitted one), the interpreter's
// 256-byte result buffer, and the answer afterwards.
struct RexxCall {
  std::vector<std::string> texts;
  std::vector<bool> omitted;
  char buffer[256];
  RXSTRING result{sizeof buffer, buffer};
  std::vector<RXSTRING> argv;

  RexxCall(std::initializer_list<const char*> arguments)
      : RexxCall(std::vector<const char*>(arguments)) {}
  explicit RexxCall(const std::vector<const char*>& arguments);
  RexxCall(const RexxCall&) = delete;
  RexxCall& operator=(const RexxCall&) = delete;
  ~RexxCall();

  unsigned long run(RexxFunctionHandler* handler);
  std::string answer() const { return std::string(result.strptr, result.strlength); }
};

// Stands in for the interpreter's variable pool while it lives: every
// request is counted and every block's name and value kept, in order, after
// checking that it is a symbolic set with consistent lengths and a
// NUL-terminated name.
class RecordedPool {
 public:
  RecordedPool();
  void clear();

  static inline std::vector<std::string> names;
  static inline std::vector<std::string> values;
  static inline int requests = 0;

 private:
  platform::ScopedOperation<unsigned long (*)(SHVBLOCK*)> pool_;
};

}  // namespace kelpanto::testing
