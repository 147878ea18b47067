#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/posix.h"

namespace kelpanto::platform::posix {

std::int64_t currentTime() { return static_cast<std::int64_t>(std::time(nullptr)); }

bool localTime(std::int64_t seconds, LocalTime* out) {
  std::time_t t = static_cast<std::time_t>(seconds);
  struct tm parts;
  if (::localtime_r(&t, &parts) == nullptr) return false;
  out->year = parts.tm_year + 1900;
  out->month = parts.tm_mon + 1;
  out->day = parts.tm_mday;
  out->hour = parts.tm_hour;
  out->minute = parts.tm_min;
  out->second = parts.tm_sec;
  return true;
}

const char* environment(const char* name) { return std::getenv(name); }

int processId() { return static_cast<int>(::getpid()); }

int onFork(void (*prepare)(), void (*parent)(), void (*child)()) {
  return -::pthread_atfork(prepare, parent, child);
}

int currentDirectory(std::string* path) {
  std::string buffer(256, '\0');
  for (;;) {
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      buffer.resize(std::char_traits<char>::length(buffer.c_str()));
      *path = std::move(buffer);
      return 0;
    }
    if (errno != ERANGE) return -errno;
    buffer.resize(buffer.size() * 2);  // too long for the buffer: try again with room
  }
}

std::uint32_t effectiveUserId() { return static_cast<std::uint32_t>(::geteuid()); }

}  // namespace kelpanto::platform::posix
