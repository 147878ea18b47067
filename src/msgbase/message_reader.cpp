#include "msgbase/message_reader.h"

#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "msgbase/decimal_scan.h"
#include "platform/file_handle.h"
#include "text/ascii.h"

namespace kelpanto::msgbase {

namespace {

// A number of a kludge line as "%d" reads it, and whether it lay outside
// the 32-bit range, where "%d" keeps it modulo 2^32. A field takes its low
// 16 bits, as a store into a 16-bit field always did (2^32 is a multiple of
// 2^16, so the wrapped value keeps them); it equals a field only when
// it lies within 0..65535 as written, so 4294967346 (2^32 + 50) is not 50.
struct KludgeNumber {
  std::int32_t value = 0;
  bool wrapped = false;
  std::uint16_t low16() const { return static_cast<std::uint16_t>(value & 0xFFFF); }
};

// A small scanf for the kludge formats: count numbers read as "%d" reads
// them, with separators[i] between number i and number i + 1, where a blank
// skips any white space (none included) and any other character must match
// itself. Returns how many numbers were read before the first mismatch.
int scanNumbers(const char* p, const char* separators, int count, KludgeNumber* out) {
  for (int i = 0; i < count; ++i) {
    if (i > 0) {
      char separator = separators[i - 1];
      if (separator == ' ') {
        while (text::isAsciiSpace(*p)) ++p;
      } else if (*p++ != separator) {
        return i;
      }
    }
    if (!scanDecimal(p, OutOfRange::wrap, &out[i].value, &out[i].wrapped)) return i;
  }
  return count;
}

bool sameAs(const KludgeNumber& number, std::uint16_t field) {
  return !number.wrapped && number.value == field;
}

// Where each marker first occurs in the body, found in one pass: every
// marker begins with 0x01, so only those bytes need a closer look. The body
// text ends at its first NUL; the buffer holds a NUL after the last byte
// read, so every scan below stops by itself.
class Kludges {
 public:
  enum Index { fmpt, topt, intl, msgId, flags, pid, count };

  Kludges(const char* body, const char* limit) {
    const char* last = body;
    int missing = count;
    for (const char* p = body; missing > 0; ++p) {
      p = static_cast<const char*>(std::memchr(p, '\x01', static_cast<std::size_t>(limit - p)));
      if (p == nullptr) break;
      std::size_t length = 0;
      int i = markerAt(p, limit, &length);
      if (i < 0 || at_[i] != nullptr) continue;
      at_[i] = p + length;
      last = p;
      --missing;
    }
    // A marker behind the body's NUL was never part of the text.
    if (const void* nul = std::memchr(body, 0, static_cast<std::size_t>(last - body)))
      for (const char*& found : at_)
        if (found != nullptr && found > nul) found = nullptr;
  }

  // The text right after the marker's first occurrence, or null.
  const char* after(Index marker) const { return at_[marker]; }

 private:
  // index when kMarker stands whole at p, else -1. Its length is known when
  // this is compiled, so the comparison is a few loads and no call.
  template <const std::string_view& kMarker>
  static int whole(const char* p, const char* limit, Index index, std::size_t* length) {
    if (static_cast<std::size_t>(limit - p) < kMarker.size() ||
        std::memcmp(p, kMarker.data(), kMarker.size()) != 0)
      return -1;
    *length = kMarker.size();
    return index;
  }

  // Which marker stands at the 0x01 at p, and its length; -1 for none.
  // p[1] is at most the NUL after the bytes read, and p[2] is only looked at
  // when p[1] is not.
  static int markerAt(const char* p, const char* limit, std::size_t* length) {
    switch (p[1]) {
      case 'F':
        return p[2] == 'M'   ? whole<kFmptMarker>(p, limit, fmpt, length)
               : p[2] == 'L' ? whole<kFlagsMarker>(p, limit, flags, length)
                             : -1;
      case 'T':
        return whole<kToptMarker>(p, limit, topt, length);
      case 'I':
        return whole<kIntlMarker>(p, limit, intl, length);
      case 'M':
        return whole<kMsgIdMarker>(p, limit, msgId, length);
      case 'P':
        return whole<kPidMarker>(p, limit, pid, length);
      default:
        return -1;
    }
  }

  const char* at_[count] = {};
};

void readPoints(const Kludges& kludges, MessageView* info) {
  auto pointAt = [](const char* p) {
    KludgeNumber number;
    scanNumbers(p, "", 1, &number);
    return number.low16();
  };
  if (const char* p = kludges.after(Kludges::fmpt)) info->orig.point = pointAt(p);
  if (const char* p = kludges.after(Kludges::topt)) info->dest.point = pointAt(p);
}

void readZones(const Kludges& kludges, const StoredMessageHeader& header, MessageView* info) {
  const char* intl = kludges.after(Kludges::intl);
  if (intl == nullptr) return;
  KludgeNumber n[6];
  // From the blank after "INTL", which the first number's white space takes.
  if (scanNumbers(intl - 1, ":/ :/", 6, n) == 6) {
    info->orig.zone = n[3].low16();
    info->orig.net = n[4].low16();
    info->orig.node = n[5].low16();
    if (sameAs(n[1], header.destNet) && sameAs(n[2], header.destNode)) {
      info->dest.zone = n[0].low16();
    } else {
      // The line speaks of another destination: trust the header's and
      // assume the origin's zone.
      info->dest.zone = info->orig.zone;
      info->dest.point = 0;
    }
    return;
  }
  const char* msgId = kludges.after(Kludges::msgId);
  if (msgId == nullptr) return;
  KludgeNumber m[4];
  if (scanNumbers(msgId, ":/.", 4, m) == 4 && sameAs(m[1], info->orig.net) &&
      sameAs(m[2], info->orig.node) && sameAs(m[3], info->orig.point))
    info->orig.zone = m[0].low16();
}

constexpr std::uint32_t key(const char* three) {
  return static_cast<unsigned char>(three[0]) | static_cast<unsigned char>(three[1]) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(three[2])) << 16;
}

// The FLAGS names (three characters each, as stored_message.h checks) in a
// small hash table of their three-byte keys, so that each window of the line
// costs one multiplication and a probe or two. A key is never 0 (a window
// holds no NUL), so 0 marks a free slot.
constexpr int kFlagSlotBits = 6;
constexpr std::size_t kFlagSlots = std::size_t{1} << kFlagSlotBits;
static_assert(kFlagSlots >= 2 * kFlagsNameCount);

struct FlagSlot {
  std::uint32_t key = 0;
  std::uint16_t mask = 0;
  bool isAttribute = false;
};

constexpr std::size_t flagSlot(std::uint32_t key) {
  return static_cast<std::uint32_t>(key * 2654435761u) >> (32 - kFlagSlotBits);
}

constexpr std::array<FlagSlot, kFlagSlots> flagTable() {
  std::array<FlagSlot, kFlagSlots> table{};
  for (const FlagsName& flag : kFlagsNames) {
    std::size_t at = flagSlot(key(flag.name));
    while (table[at].key != 0) at = (at + 1) % kFlagSlots;
    table[at] = {key(flag.name), flag.mask, flag.isAttribute};
  }
  return table;
}

constexpr std::array<FlagSlot, kFlagSlots> kFlagTable = flagTable();

void readFlags(const Kludges& kludges, MessageView* info) {
  const char* p = kludges.after(Kludges::flags);
  if (p == nullptr) return;
  // The line from its marker up to the next CR or the end of the body. Every
  // name is three characters, so looking at each window of three finds every
  // name that occurs anywhere in it.
  const char* line = p - kFlagsMarker.size();
  const char* end = p;
  while (*end != '\r' && *end != 0) ++end;
  for (const char* w = line; w + 3 <= end; ++w) {
    std::uint32_t window = key(w);
    for (std::size_t at = flagSlot(window); kFlagTable[at].key != 0; at = (at + 1) % kFlagSlots) {
      const FlagSlot& flag = kFlagTable[at];
      if (flag.key != window) continue;
      (flag.isAttribute ? info->bits.attribute : info->bits.kludgeFlags) |= flag.mask;
      break;
    }
  }
}

// Both texts are measured first and copied once; the NUL after the body
// stops every loop.
std::string_view msgIdText(const Kludges& kludges, char (&out)[kMaxMsgIdText]) {
  const char* p = kludges.after(Kludges::msgId);
  if (p == nullptr) return {};
  while (*p == ' ') ++p;
  // The text is the line's: it ends at the CR (or a NUL, or the 0x01 of a
  // kludge run in without one), so a short or missing serial never takes
  // the next line's bytes with it.
  auto endsLine = [](char c) { return c == 0 || c == '\r' || c == '\x01'; };
  std::size_t n = 0;
  while (n < kMaxMsgIdText && !endsLine(p[n]) && p[n] != ' ') ++n;
  while (n < kMaxMsgIdText && p[n] == ' ') ++n;
  for (int i = 0; i < 8 && n < kMaxMsgIdText && !endsLine(p[n]); ++i) ++n;
  std::memcpy(out, p, n);
  return {out, n};
}

std::string_view programIdText(const Kludges& kludges, char (&out)[kMaxProgramIdText]) {
  const char* p = kludges.after(Kludges::pid);
  if (p == nullptr) return {};
  while (*p == ' ') ++p;
  std::size_t n = 0;
  while (n < kMaxProgramIdText && p[n] != 0 && p[n] != '\r' && p[n] != '\x01') ++n;
  std::memcpy(out, p, n);
  return {out, n};
}

}  // namespace

std::uint16_t readZoneNumber(const char* text) {
  std::int32_t zone = 0;
  return readDigitsOnly(text, kMaxSystemZone, &zone) ? static_cast<std::uint16_t>(zone) : 0;
}

std::uint16_t systemZone() {
  std::uint16_t zone = readZoneNumber(platform::operations().environment("KELPANTO_ZONE"));
  return zone != 0 ? zone : kDefaultZone;
}

ReadStatus readMessageView(const char* fileName, MessageView* view, const ReadOptions& options) {
  if (fileName == nullptr) return ReadStatus::cannotOpen;
  // A file nobody may write is read-only and refused, also for root, whose
  // open for updating succeeds on it: the answer must not depend on who
  // runs the script. The open's own check of the file gives the status.
  platform::FileStatus status;
  int statResult = -1;
  platform::FileHandle file(
      platform::openFileWithStatus(fileName, platform::OpenMode::readWrite, &status, &statResult));
  if (!file.isOpen()) return ReadStatus::cannotOpen;
  if (statResult == 0 && (status.permissions & 0222) == 0) return ReadStatus::cannotOpen;
  return readMessageFrom(file.fd(), view, options);
}

ReadStatus readMessageFrom(int fd, MessageView* view, const ReadOptions& options) {
  // Header and body in one buffer; the body text ends at its first NUL.
  // Most messages are a few kilobytes: they are read into the stack with one
  // call and take nothing from the heap. Only a message that fills that
  // buffer gets the whole one from the heap, and one read more for the rest
  // of what is looked at. A read of a regular file comes back short only at
  // its end, so a read that leaves room has the whole file.
  constexpr std::size_t kReadSize = kHeaderSize + kMaxBodyRead;
  constexpr std::size_t kStackReadSize = 16 * 1024;
  char onStack[kStackReadSize + 1];
  std::unique_ptr<char[]> onHeap;
  char* buffer = onStack;
  long got = platform::readSome(fd, onStack, kStackReadSize);
  if (got == static_cast<long>(kStackReadSize)) {
    onHeap.reset(new (std::nothrow) char[kReadSize + 1]);
    if (!onHeap) return ReadStatus::noMemory;
    std::memcpy(onHeap.get(), onStack, kStackReadSize);
    long more = platform::readSome(fd, onHeap.get() + got, kReadSize - got);
    got = more < 0 ? more : got + more;
    buffer = onHeap.get();
  }
  if (got < static_cast<long>(kHeaderSize)) return ReadStatus::cannotOpen;
  buffer[static_cast<std::size_t>(got)] = 0;

  const StoredMessageHeader& header = view->header =
      decodeHeader(*reinterpret_cast<const unsigned char(*)[kHeaderSize]>(buffer));
  Kludges kludges(buffer + kHeaderSize, buffer + got);

  view->toName = headerText(header.toUserName, kNameFieldSize);
  view->fromName = headerText(header.fromUserName, kNameFieldSize);
  view->subject = headerText(header.subject, kSubjectFieldSize);
  // The header's zone and point fields are never read: kludges carry them.
  view->dest = FtnAddress(0, header.destNet, header.destNode, 0);
  view->orig = FtnAddress(0, header.origNet, header.origNode, 0);
  readPoints(kludges, view);
  readZones(kludges, header, view);
  if (view->orig.zone == 0) view->orig.zone = options.defaultZone;
  if (view->dest.zone == 0) view->dest.zone = view->orig.zone;
  view->bits = MessageBits{header.attribute, 0};
  readFlags(kludges, view);
  view->msgId = options.wantMsgId ? msgIdText(kludges, view->msgIdText) : std::string_view{};
  view->programId =
      options.wantProgramId ? programIdText(kludges, view->programIdText) : std::string_view{};
  return ReadStatus::ok;
}

}  // namespace kelpanto::msgbase
