#include "msgbase/stored_message.h"

#include <array>
#include <bit>
#include <cstdio>
#include <cstring>

#include "platform/little_endian.h"
#include "text/ascii.h"

namespace kelpanto::msgbase {

namespace {

constexpr std::size_t kNumbersOffset = 164;

// The thirteen numbers in their file order, from offset 164 on.
constexpr std::uint16_t StoredMessageHeader::*kNumberFields[] = {
    &StoredMessageHeader::timesRead, &StoredMessageHeader::destNode,
    &StoredMessageHeader::origNode,  &StoredMessageHeader::cost,
    &StoredMessageHeader::origNet,   &StoredMessageHeader::destNet,
    &StoredMessageHeader::destZone,  &StoredMessageHeader::origZone,
    &StoredMessageHeader::destPoint, &StoredMessageHeader::origPoint,
    &StoredMessageHeader::replyTo,   &StoredMessageHeader::attribute,
    &StoredMessageHeader::nextReply,
};
static_assert(kNumbersOffset + 2 * std::size(kNumberFields) == kHeaderSize);
static_assert(2 * kNameFieldSize + kSubjectFieldSize + kDateFieldSize == kNumbersOffset);

// Walks the fields of header in their file order, handing each text field
// and each number with its offset to the two visitors; encoding and decoding
// are the same walk with the bytes going either way.
template <typename Header, typename TextVisitor, typename NumberVisitor>
void forEachField(Header& header, TextVisitor text, NumberVisitor number) {
  std::size_t at = 0;
  auto textField = [&](auto& field) {
    text(field, sizeof field, at);
    at += sizeof field;
  };
  textField(header.fromUserName);
  textField(header.toUserName);
  textField(header.subject);
  textField(header.dateTime);
  for (auto field : kNumberFields) {
    number(header.*field, at);
    at += 2;
  }
}

// Letter to bit, for the writer: index by the upper-case byte.
struct LetterBit {
  bool isFlag = false;
  std::uint16_t mask = 0;
};

constexpr std::array<LetterBit, 256> makeLetterTable() {
  std::array<LetterBit, 256> table{};
  for (int bit = 0; bit < 16; ++bit) {
    if (kAttributeLetters[bit] != 0)
      table[static_cast<unsigned char>(kAttributeLetters[bit])] = {
          false, static_cast<std::uint16_t>(1u << bit)};
    table[static_cast<unsigned char>(kKludgeFlagLetters[bit])] = {
        true, static_cast<std::uint16_t>(1u << bit)};
  }
  return table;
}

constexpr std::array<LetterBit, 256> kLetterTable = makeLetterTable();

constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Keeps a value inside 0..limit-1 so that "%02d" stays two characters even
// for a clock that reports nonsense.
int wrap(int value, int limit) { return ((value % limit) + limit) % limit; }

}  // namespace

void encodeHeader(const StoredMessageHeader& header, unsigned char (&out)[kHeaderSize]) {
  forEachField(
      header,
      [&out](const char* field, std::size_t width, std::size_t at) {
        std::memcpy(out + at, field, width);
      },
      [&out](std::uint16_t value, std::size_t at) { platform::writeLe16(out + at, value); });
}

StoredMessageHeader decodeHeader(const unsigned char (&in)[kHeaderSize]) {
  StoredMessageHeader header;
  forEachField(
      header,
      [&in](char* field, std::size_t width, std::size_t at) { std::memcpy(field, in + at, width); },
      [&in](std::uint16_t& value, std::size_t at) { value = platform::readLe16(in + at); });
  return header;
}

void setHeaderText(char* field, std::size_t width, const char* text) {
  std::memset(field, 0, width);
  if (text == nullptr) return;
  std::size_t length = 0;
  while (length + 1 < width && text[length] != 0) ++length;
  std::memcpy(field, text, length);
}

std::string_view headerText(const char* field, std::size_t width) {
  const void* end = std::memchr(field, 0, width);
  return {field,
          end != nullptr ? static_cast<std::size_t>(static_cast<const char*>(end) - field) : width};
}

MessageBits bitsFromLetters(const char* letters) {
  MessageBits bits;
  if (letters == nullptr) return bits;
  for (const char* p = letters; *p != 0; ++p) {
    unsigned char c = static_cast<unsigned char>(text::asciiUpper(*p));
    const LetterBit& entry = kLetterTable[c];
    (entry.isFlag ? bits.kludgeFlags : bits.attribute) |= entry.mask;
  }
  return bits;
}

std::size_t writeLetters(MessageBits bits, char* out) {
  // Bit 10 of the attribute word has no letter.
  constexpr unsigned kLettered = 0xFFFF & ~(1u << 10);
  static_assert(kAttributeLetters[10] == 0);
  std::size_t n = 0;
  // Only the set bits are visited, lowest first.
  for (unsigned rest = bits.attribute & kLettered; rest != 0; rest &= rest - 1)
    out[n++] = kAttributeLetters[std::countr_zero(rest)];
  for (unsigned rest = bits.kludgeFlags; rest != 0; rest &= rest - 1)
    out[n++] = kKludgeFlagLetters[std::countr_zero(rest)];
  return n;
}

void appendKludgeLines(std::string& out, const KludgeLines& lines) {
  const FtnAddress& d = lines.dest;
  const FtnAddress& o = lines.orig;
  auto pointLine = [&out](std::string_view marker, std::uint16_t point) {
    if (point == 0) return;
    out += marker;
    out += std::to_string(point);
    out += '\r';
  };
  pointLine(kToptMarker, d.point);
  pointLine(kFmptMarker, o.point);
  // INTL names the two nodes; their points stand in TOPT and FMPT.
  out += kIntlMarker;
  out += FtnAddress(d.zone, d.net, d.node).text().view();
  out += ' ';
  out += FtnAddress(o.zone, o.net, o.node).text().view();
  out += '\r';
  if (lines.kludgeFlags != 0) {
    out += kFlagsMarker;
    const char* separator = "";
    for (std::size_t bit = 0; bit < 16; ++bit)
      if ((lines.kludgeFlags >> bit & 1) != 0) {
        out += separator;
        out += kFlagsNames[bit].name;
        separator = " ";
      }
    out += '\r';
  }
  char serial[9];
  std::snprintf(serial, sizeof serial, "%08lx", static_cast<unsigned long>(lines.msgIdSerial));
  out += kMsgIdMarker;
  out += o.text().view();
  out += ' ';
  out += serial;
  out += '\r';
  if (lines.replyId != nullptr && lines.replyId[0] != 0) {
    out += kReplyMarker;
    out += lines.replyId;
    out += '\r';
  }
  if (lines.programId != nullptr && lines.programId[0] != 0) {
    // The reader takes "PID:" with or without a blank after it; the writer
    // has always put one.
    out += kPidMarker;
    out += ' ';
    out += lines.programId;
    out += '\r';
  }
}

void formatDateTime(const platform::LocalTime& time, char (&out)[kDateFieldSize]) {
  const char* month = kMonths[wrap(time.month - 1, 12)];
  std::snprintf(out, sizeof out, "%02d %s %02d  %02d:%02d:%02d", wrap(time.day, 100), month,
                wrap(time.year, 100), wrap(time.hour, 100), wrap(time.minute, 100),
                wrap(time.second, 100));
}

}  // namespace kelpanto::msgbase
