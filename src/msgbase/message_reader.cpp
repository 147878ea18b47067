#include "msgbase/message_reader.h"

#include <cstring>
#include <memory>
#include <new>
#include <string_view>

#include "platform/file_handle.h"

namespace kelpanto::msgbase {

namespace {

int standardOpen(const char* path, platform::OpenMode mode) {
  return platform::operations().openFile(path, mode, 0);
}

bool isScanSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// What a 32-bit C library's "%d" reads: white space, an optional sign and
// digits, the value taken modulo 2^32. False when no digit follows.
bool scanInt(const char*& p, std::int32_t* value) {
  const char* q = p;
  while (isScanSpace(*q)) ++q;
  bool negative = false;
  if (*q == '+' || *q == '-') negative = *q++ == '-';
  if (*q < '0' || *q > '9') return false;
  std::uint32_t magnitude = 0;
  for (; *q >= '0' && *q <= '9'; ++q) magnitude = magnitude * 10 + static_cast<unsigned>(*q - '0');
  *value = static_cast<std::int32_t>(negative ? 0u - magnitude : magnitude);
  p = q;
  return true;
}

// A small scanf for the kludge formats: "%d" reads a number, a blank skips
// any white space (none included), any other character must match itself.
// Returns how many numbers were read before the first mismatch.
int scanNumbers(const char* p, const char* format, std::int32_t* out) {
  int count = 0;
  for (const char* f = format; *f != 0; ++f) {
    if (f[0] == '%' && f[1] == 'd') {
      if (!scanInt(p, &out[count])) break;
      ++count;
      ++f;
    } else if (*f == ' ') {
      while (isScanSpace(*p)) ++p;
    } else {
      if (*p != *f) break;
      ++p;
    }
  }
  return count;
}

std::uint16_t low16(std::int32_t value) { return static_cast<std::uint16_t>(value & 0xFFFF); }

// A number from a kludge line against a header field: one outside 0..65535
// never equals a field.
bool sameAs(std::int32_t number, std::uint16_t field) {
  return number >= 0 && number <= 0xFFFF && static_cast<std::uint16_t>(number) == field;
}

// The text right after the first occurrence of the marker, or null.
const char* after(std::string_view body, std::string_view marker) {
  std::size_t at = body.find(marker);
  return at == std::string_view::npos ? nullptr : body.data() + at + marker.size();
}

void readPoints(std::string_view body, MessageInfo* info) {
  std::int32_t number = 0;
  if (const char* p = after(body, kFmptMarker)) {
    scanNumbers(p, "%d", &number);
    info->orig.point = low16(number);
  }
  number = 0;
  if (const char* p = after(body, kToptMarker)) {
    scanNumbers(p, "%d", &number);
    info->dest.point = low16(number);
  }
}

void readZones(std::string_view body, const StoredMessageHeader& header, MessageInfo* info) {
  const char* intl = after(body, kIntlMarker);
  if (intl == nullptr) return;
  std::int32_t n[6] = {};
  // From the blank after "INTL", which the first number's white space takes.
  if (scanNumbers(intl - 1, "%d:%d/%d %d:%d/%d", n) == 6) {
    info->orig.zone = low16(n[3]);
    info->orig.net = low16(n[4]);
    info->orig.node = low16(n[5]);
    if (sameAs(n[1], header.destNet) && sameAs(n[2], header.destNode)) {
      info->dest.zone = low16(n[0]);
    } else {
      // The line speaks of another destination: trust the header's and
      // assume the origin's zone.
      info->dest.zone = info->orig.zone;
      info->dest.point = 0;
    }
    return;
  }
  const char* msgId = after(body, kMsgIdMarker);
  if (msgId == nullptr) return;
  std::int32_t m[4] = {};
  if (scanNumbers(msgId, "%d:%d/%d.%d", m) == 4 && sameAs(m[1], info->orig.net) &&
      sameAs(m[2], info->orig.node) && sameAs(m[3], info->orig.point))
    info->orig.zone = low16(m[0]);
}

void readFlags(std::string_view body, MessageInfo* info) {
  std::size_t at = body.find(kFlagsMarker);
  if (at == std::string_view::npos) return;
  std::string_view line = body.substr(at);
  line = line.substr(0, line.find('\r'));
  for (const FlagsName& flag : kFlagsNames) {
    if (line.find(flag.name) == std::string_view::npos) continue;
    (flag.isAttribute ? info->bits.attribute : info->bits.kludgeFlags) |= flag.mask;
  }
}

std::string msgIdText(std::string_view body) {
  std::string text;
  const char* p = after(body, kMsgIdMarker);
  if (p == nullptr) return text;
  const char* end = body.data() + body.size();
  while (p < end && *p == ' ') ++p;
  while (p < end && *p != ' ' && *p != '\x01' && text.size() < kMaxMsgIdText) text += *p++;
  while (p < end && *p == ' ' && text.size() < kMaxMsgIdText) text += *p++;
  for (int i = 0; i < 8 && p < end && text.size() < kMaxMsgIdText; ++i) text += *p++;
  return text;
}

std::string programIdText(std::string_view body) {
  std::string text;
  const char* p = after(body, kPidMarker);
  if (p == nullptr) return text;
  const char* end = body.data() + body.size();
  while (p < end && *p == ' ') ++p;
  while (p < end && *p != '\r' && *p != '\x01' && text.size() < kMaxProgramIdText) text += *p++;
  return text;
}

}  // namespace

ReadStatus readMessageInfo(const char* fileName, MessageInfo* info, const ReadOptions& options) {
  if (fileName == nullptr) return ReadStatus::cannotOpen;
  OpenFunction open = options.open != nullptr ? options.open : standardOpen;
  platform::FileHandle file(open(fileName, platform::OpenMode::readWrite));
  if (!file.isOpen()) return ReadStatus::cannotOpen;

  // Header and body in one buffer and, for a typical message, one read; the
  // NUL after the last byte read ends the body text.
  constexpr std::size_t kReadSize = kHeaderSize + kMaxBodyRead;
  std::unique_ptr<char[]> buffer(new (std::nothrow) char[kReadSize + 1]);
  if (!buffer) {
    // A file too short for a header is refused as such, memory or not.
    unsigned char header[kHeaderSize];
    long got = platform::readFully(file.fd(), header, kHeaderSize);
    return got < static_cast<long>(kHeaderSize) ? ReadStatus::cannotOpen : ReadStatus::noMemory;
  }
  long got = platform::readFully(file.fd(), buffer.get(), kReadSize);
  file.close();
  if (got < static_cast<long>(kHeaderSize)) return ReadStatus::cannotOpen;
  buffer[static_cast<std::size_t>(got)] = 0;

  unsigned char headerBytes[kHeaderSize];
  std::memcpy(headerBytes, buffer.get(), kHeaderSize);
  StoredMessageHeader header = decodeHeader(headerBytes);
  std::string_view body(buffer.get() + kHeaderSize);

  MessageInfo result;
  result.toName = headerText(header.toUserName, kNameFieldSize);
  result.fromName = headerText(header.fromUserName, kNameFieldSize);
  result.subject = headerText(header.subject, kSubjectFieldSize);
  // The header's zone and point fields are never read: kludges carry them.
  result.dest = FtnAddress(0, header.destNet, header.destNode, 0);
  result.orig = FtnAddress(0, header.origNet, header.origNode, 0);
  readPoints(body, &result);
  readZones(body, header, &result);
  if (result.orig.zone == 0) result.orig.zone = options.defaultZone;
  if (result.dest.zone == 0) result.dest.zone = result.orig.zone;
  result.bits.attribute = header.attribute;
  readFlags(body, &result);
  if (options.wantMsgId) result.msgId = msgIdText(body);
  if (options.wantProgramId) result.programId = programIdText(body);
  *info = std::move(result);
  return ReadStatus::ok;
}

}  // namespace kelpanto::msgbase
