// The stored netmail message, one "N.msg" file: a 190-byte header followed by
// the body. This file is the one place that knows the layout, the attribute
// bits and their letters, the FLAGS names, the kludge lines and the date
// string, so that the writer and the reader cannot drift apart.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "msgbase/ftn_address.h"
#include "platform/platform.h"

namespace kelpanto::msgbase {

inline constexpr std::size_t kHeaderSize = 190;
inline constexpr std::size_t kNameFieldSize = 36;
inline constexpr std::size_t kSubjectFieldSize = 72;
inline constexpr std::size_t kDateFieldSize = 20;
inline constexpr std::size_t kDateTextLength = 19;

// The header as values. On disk every number is unsigned 16-bit little-endian
// and the fields follow one another without padding, in this order.
struct StoredMessageHeader {
  char fromUserName[kNameFieldSize] = {};
  char toUserName[kNameFieldSize] = {};
  char subject[kSubjectFieldSize] = {};
  char dateTime[kDateFieldSize] = {};
  std::uint16_t timesRead = 0;
  std::uint16_t destNode = 0;
  std::uint16_t origNode = 0;
  std::uint16_t cost = 0;
  std::uint16_t origNet = 0;
  std::uint16_t destNet = 0;
  std::uint16_t destZone = 0;
  std::uint16_t origZone = 0;
  std::uint16_t destPoint = 0;
  std::uint16_t origPoint = 0;
  std::uint16_t replyTo = 0;
  std::uint16_t attribute = 0;
  std::uint16_t nextReply = 0;
};

// Byte-exact on any host, whatever its endianness or structure packing.
void encodeHeader(const StoredMessageHeader& header, unsigned char (&out)[kHeaderSize]);
StoredMessageHeader decodeHeader(const unsigned char (&in)[kHeaderSize]);

// Stores at most width - 1 characters of text (null counts as empty), so the
// field always ends with a NUL; the rest of the field is zero.
void setHeaderText(char* field, std::size_t width, const char* text);
// The field's text up to its first NUL, never beyond its width.
std::string_view headerText(const char* field, std::size_t width);

// Attribute bits of the header.
namespace attribute {
inline constexpr std::uint16_t kPrivate = 0x0001;
inline constexpr std::uint16_t kCrash = 0x0002;
inline constexpr std::uint16_t kRecd = 0x0004;
inline constexpr std::uint16_t kSent = 0x0008;
inline constexpr std::uint16_t kFileAttached = 0x0010;
inline constexpr std::uint16_t kInTransit = 0x0020;
inline constexpr std::uint16_t kOrphan = 0x0040;
inline constexpr std::uint16_t kKillSent = 0x0080;
inline constexpr std::uint16_t kLocal = 0x0100;
inline constexpr std::uint16_t kHoldForPickup = 0x0200;
inline constexpr std::uint16_t kFileRequest = 0x0800;
inline constexpr std::uint16_t kReturnReceiptRequest = 0x1000;
inline constexpr std::uint16_t kIsReturnReceipt = 0x2000;
inline constexpr std::uint16_t kAuditRequest = 0x4000;
inline constexpr std::uint16_t kFileUpdateReq = 0x8000;
}  // namespace attribute

// One letter per bit, bit 0 first; attribute bit 10 has none (0).
inline constexpr char kAttributeLetters[16] = {'P', 'C', 'Y', 'S', 'A', 'T', 'O', 'K',
                                               'L', 'H', 0,   'F', 'Q', 'R', 'U', 'G'};
inline constexpr char kKludgeFlagLetters[16] = {'D', 'I', 'E', 'N', 'W', 'X', 'Z', 'V',
                                                'B', '0', 'M', 'J', '1', '2', '3', '4'};

struct MessageBits {
  std::uint16_t attribute = 0;
  std::uint16_t kludgeFlags = 0;
};

// The writer's reading of a letter string: a to z count as upper case, any
// character that is not a letter of the tables is ignored. Null sets nothing.
MessageBits bitsFromLetters(const char* letters);
// The reader's answer, written to out, which has room for kMaxLetters:
// attribute letters bit 0 to 15, then the FLAGS letters. Returns how many
// there are.
inline constexpr std::size_t kMaxLetters = 31;
std::size_t writeLetters(MessageBits bits, char* out);

// A name of the FLAGS line and the bit it stands for. The first sixteen are
// the kludgeFlags bits 0 to 15; the other nine stand for header attribute
// bits and are only understood when reading. Every name is three characters.
struct FlagsName {
  const char* name;
  bool isAttribute;
  std::uint16_t mask;
};
inline constexpr std::size_t kFlagsNameCount = 25;
inline constexpr FlagsName kFlagsNames[kFlagsNameCount] = {
    {"DIR", false, 0x0001},
    {"IMM", false, 0x0002},
    {"KFS", false, 0x0004},
    {"TFS", false, 0x0008},
    {"CFM", false, 0x0010},
    {"FPU", false, 0x0020},
    {"ZON", false, 0x0040},
    {"RCV", false, 0x0080},
    {"HUB", false, 0x0100},
    {"A/S", false, 0x0200},
    {"XMA", false, 0x0400},
    {"LOK", false, 0x0800},
    {"HIR", false, 0x1000},
    {"COV", false, 0x2000},
    {"SIG", false, 0x4000},
    {"LET", false, 0x8000},
    {"PVT", true, attribute::kPrivate},
    {"HLD", true, attribute::kHoldForPickup},
    {"CRA", true, attribute::kCrash},
    {"K/S", true, attribute::kKillSent},
    {"SNT", true, attribute::kSent},
    {"FIL", true, attribute::kFileAttached},
    {"FRQ", true, attribute::kFileRequest},
    {"RRQ", true, attribute::kReturnReceiptRequest},
    {"TRS", true, attribute::kInTransit},
};

// The writer finds the name of kludgeFlags bit n at row n and the reader
// compares three-byte windows of the line, so a row out of place or a name
// of another length would write or read the wrong flag.
constexpr bool flagsNamesFitTheirBits() {
  for (std::size_t i = 0; i < kFlagsNameCount; ++i) {
    const FlagsName& row = kFlagsNames[i];
    if (std::char_traits<char>::length(row.name) != 3) return false;
    if (i < 16 ? row.isAttribute || row.mask != (1u << i)
               : !row.isAttribute || !std::has_single_bit(row.mask))
      return false;
    for (std::size_t j = 0; j < i; ++j)
      if (std::string_view(kFlagsNames[j].name) == row.name ||
          (kFlagsNames[j].isAttribute == row.isAttribute && kFlagsNames[j].mask == row.mask))
        return false;
  }
  return true;
}
static_assert(flagsNamesFitTheirBits(),
              "rows 0 to 15 are kludgeFlags bits 0 to 15, the rest one attribute bit each, "
              "every name three characters and each name and bit once");

// The kludge markers (0x01 and the keyword), as the writer writes them and
// the reader searches for them. The reader never looks for REPLY.
inline constexpr std::string_view kFmptMarker = "\001FMPT ";
inline constexpr std::string_view kToptMarker = "\001TOPT ";
inline constexpr std::string_view kIntlMarker = "\001INTL ";
inline constexpr std::string_view kMsgIdMarker = "\001MSGID: ";
inline constexpr std::string_view kFlagsMarker = "\001FLAGS ";
inline constexpr std::string_view kReplyMarker = "\001REPLY: ";
inline constexpr std::string_view kPidMarker = "\001PID:";

// What the writer puts in front of the message text, in the fixed order
// TOPT, FMPT, INTL, FLAGS, MSGID, REPLY, PID; each line is 0x01, its text and
// CR. REPLY and PID are left out when null or empty.
struct KludgeLines {
  FtnAddress dest;
  FtnAddress orig;
  std::uint16_t kludgeFlags = 0;
  std::uint32_t msgIdSerial = 0;
  const char* replyId = nullptr;
  const char* programId = nullptr;
};
void appendKludgeLines(std::string& out, const KludgeLines& lines);

// "05 Mar 26  07:04:09": always 19 characters and a NUL, filling the field.
void formatDateTime(const platform::LocalTime& time, char (&out)[kDateFieldSize]);

}  // namespace kelpanto::msgbase
