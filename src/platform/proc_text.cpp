#include "platform/proc_text.h"

#include <algorithm>
#include <charconv>

namespace kelpanto::platform::proc {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The next blank-separated field of text from i on, with i moved past it;
// empty once only blanks are left.
std::string_view nextField(std::string_view text, std::size_t& i) {
  while (i < text.size() && isBlank(text[i])) ++i;
  std::size_t start = i;
  while (i < text.size() && !isBlank(text[i])) ++i;
  return text.substr(start, i - start);
}

std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  for (std::string_view f = nextField(line, i); !f.empty(); f = nextField(line, i))
    out.push_back(f);
  return out;
}

template <typename Visit>
void forEachLine(std::string_view text, Visit visit) {
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    visit(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

std::string decodeOctalEscapes(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      std::string_view digits = field.substr(i + 1, 3);
      // The kernel writes a byte as three octal digits, so the first is 0 to
      // 3; "\412" would be 266, no byte at all, and stays as it is.
      bool octal =
          digits[0] >= '0' && digits[0] <= '3' &&
          std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; });
      if (octal) {
        out +=
            static_cast<char>((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

template <typename Number>
bool readNumber(std::string_view text, Number* out) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *out);
  return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::vector<MountedFileSystem> parseMounts(std::string_view text) {
  std::vector<MountedFileSystem> mounts;
  forEachLine(text, [&](std::string_view line) {
    std::vector<std::string_view> f = fields(line);
    if (f.size() >= 3) mounts.push_back({decodeOctalEscapes(f[1]), decodeOctalEscapes(f[2])});
  });
  return mounts;
}

std::vector<std::string> parseBlockFileSystemTypes(std::string_view text) {
  std::vector<std::string> types;
  forEachLine(text, [&](std::string_view line) {
    std::vector<std::string_view> f = fields(line);
    if (f.size() == 1) types.emplace_back(f[0]);
  });
  return types;
}

bool isStorageBacked(std::string_view type, const std::vector<std::string>& blockTypes) {
  static constexpr std::string_view kStoredWithoutDevice[] = {
      "nfs", "nfs4", "cifs", "smb3", "9p", "virtiofs", "ceph", "glusterfs", "overlay", "zfs"};
  for (std::string_view stored : kStoredWithoutDevice)
    if (type == stored) return true;
  return std::find(blockTypes.begin(), blockTypes.end(), type) != blockTypes.end();
}

std::optional<ProcStat> parseProcStat(std::string_view text) {
  // The command sits in parentheses and may hold blanks and ")" itself, so
  // the fields after it are counted from the last ")".
  std::size_t open = text.find('(');
  std::size_t close = text.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open)
    return std::nullopt;
  ProcStat stat;
  std::string_view head = text.substr(0, open);
  while (!head.empty() && isBlank(head.front())) head.remove_prefix(1);
  while (!head.empty() && isBlank(head.back())) head.remove_suffix(1);
  if (!readNumber(head, &stat.pid)) return std::nullopt;
  stat.command = std::string(text.substr(open + 1, close - open - 1));
  // The fields behind the command in one pass, each number read where it
  // stands: field n of the file is the (n - 2)th behind the ")". Every
  // process has 52 of them; fewer than the 41 read here is no stat line.
  std::string_view rest = text.substr(close + 1);
  std::size_t i = 0;
  bool ok = true;
  int number = 3;
  for (; number <= 41; ++number) {
    std::string_view field = nextField(rest, i);
    if (field.empty()) break;
    switch (number) {
      case 4:
        ok &= readNumber(field, &stat.parentPid);
        break;
      case 6:
        ok &= readNumber(field, &stat.session);
        break;
      case 14:
        ok &= readNumber(field, &stat.userTicks);
        break;
      case 15:
        ok &= readNumber(field, &stat.systemTicks);
        break;
      case 19:
        ok &= readNumber(field, &stat.nice);
        break;
      case 20:
        ok &= readNumber(field, &stat.threads);
        break;
      case 40:
        ok &= readNumber(field, &stat.realtimePriority);
        break;
      case 41:
        ok &= readNumber(field, &stat.policy);
        break;
      default:
        break;
    }
  }
  if (number <= 41 || !ok) return std::nullopt;
  return stat;
}

std::uint16_t priorityWord(unsigned policy, int nice, unsigned realtimePriority) {
  constexpr unsigned kIdle = 1, kRegular = 2, kTimeCritical = 3;
  unsigned cls = kRegular;
  unsigned level;
  switch (policy) {
    case 5:  // SCHED_IDLE
      cls = kIdle;
      level = 0;
      break;
    case 1:  // SCHED_FIFO
    case 2:  // SCHED_RR
      cls = kTimeCritical;
      level = std::min(realtimePriority, 99u) * 31 / 99;
      break;
    case 6:  // SCHED_DEADLINE
      cls = kTimeCritical;
      level = 31;
      break;
    default:  // SCHED_OTHER, SCHED_BATCH
      level = static_cast<unsigned>(19 - std::clamp(nice, -20, 19)) * 31 / 39;
      break;
  }
  return static_cast<std::uint16_t>(cls << 8 | level);
}

std::uint64_t toThirtySecondths(std::uint64_t clockTicks, long clockTicksPerSecond) {
  if (clockTicksPerSecond <= 0) return 0;
  auto perSecond = static_cast<std::uint64_t>(clockTicksPerSecond);
  // Whole seconds and the rest apart, so that the product cannot overflow.
  return clockTicks / perSecond * 32 + clockTicks % perSecond * 32 / perSecond;
}

KernelVersion parseKernelRelease(std::string_view release) {
  std::uint32_t numbers[3] = {0, 0, 0};
  const char* p = release.data();
  const char* end = release.data() + release.size();
  for (std::uint32_t& number : numbers) {
    auto [next, error] = std::from_chars(p, end, number);
    if (error != std::errc()) break;
    p = next;
    if (p == end || *p != '.') break;
    ++p;
  }
  return {numbers[0], numbers[1], numbers[2]};
}

}  // namespace kelpanto::platform::proc
