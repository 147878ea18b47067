// A test double of the whole file side of the platform table for crash
// sweeps: it lets the first N-1 calls through to the table it replaced and
// fails the Nth, with the errno that call would give on a real system (a full
// disk for writes, an I/O error for reads, another file system for renames),
// or answers it -EINTR once to show that the call is retried.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace kelpanto::testing {

enum class Fault {
  error,        // the call fails, as a full disk or a broken one would make it
  interrupted,  // a signal arrives during the call: -EINTR, then it goes through
};

class FaultSweep {
 public:
  // Installs the double over the table in force (entries a test replaced
  // before stay underneath it); failAt 0 counts calls and fails none.
  explicit FaultSweep(int failAt, Fault fault = Fault::error);
  ~FaultSweep();
  FaultSweep(const FaultSweep&) = delete;
  FaultSweep& operator=(const FaultSweep&) = delete;

  // The calls counted so far (in interrupted mode only the calls that may
  // be interrupted count).
  int calls() const;
  // Whether the Nth call came, and which entry it was.
  bool struck() const;
  const std::string& struckEntry() const;
  // The name of every entry called so far, in order.
  const std::vector<std::string>& log() const;

 private:
  platform::Operations saved_;
};

// Runs attempt(N) for N = 1, 2, ... until a run makes fewer than N calls
// (the fault was never reached): every call the operation makes is failed
// once. attempt installs a FaultSweep(N) for the operation alone and checks
// the invariants itself; the number of runs is returned.
template <typename Attempt>
int sweepEveryCall(Attempt attempt) {
  int runs = 0;
  for (int n = 1;; ++n) {
    ++runs;
    if (!attempt(n)) return runs;
  }
}

}  // namespace kelpanto::testing
