// The one retry of system calls that a signal interrupted. It sits above the
// operations table, so that a test double answering -EINTR (and the crash
// sweep) reaches it exactly as a real signal would.
#pragma once

#include <cerrno>

namespace kelpanto::platform {

// Calls attempt() until its answer is anything but -EINTR (the table's
// convention: minus an errno value on failure) and returns that answer.
template <typename Attempt>
auto retryInterrupted(Attempt attempt) -> decltype(attempt()) {
  for (;;) {
    auto answer = attempt();
    if (answer != -EINTR) return answer;
  }
}

}  // namespace kelpanto::platform
