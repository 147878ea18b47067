// Reading the header data of a stored message: names, subject, both
// addresses with zones and points worked out from the kludge lines, the
// MSGID and PID texts and the attribute bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "msgbase/ftn_address.h"
#include "msgbase/stored_message.h"
#include "platform/platform.h"

namespace kelpanto::msgbase {

// Only this much of the body is looked at; kludges beyond it are not seen.
inline constexpr std::size_t kMaxBodyRead = 64000;
inline constexpr std::size_t kMaxMsgIdText = 49;
inline constexpr std::size_t kMaxProgramIdText = 99;
inline constexpr std::uint16_t kDefaultZone = 2;
// The largest zone a sysop can name as the system's own.
inline constexpr std::uint16_t kMaxSystemZone = 32767;

// A zone as a sysop writes it: decimal digits only, 1 to kMaxSystemZone;
// 0 for any other text (or null).
std::uint16_t readZoneNumber(const char* text);

// The zone of a message without INTL line: the system's own, from
// KELPANTO_ZONE, for a sysop outside zone 2 (where such messages are mail
// within the zone); kDefaultZone when it is unset or not such a number.
// Read at each call, so a script that sets the variable sees it at once.
std::uint16_t systemZone();

enum class ReadStatus {
  ok = 0,
  cannotOpen = 1,  // no file to update, or shorter than a header
  noMemory = 2,    // no body buffer
};

struct ReadOptions {
  bool wantMsgId = true;
  bool wantProgramId = true;
  std::uint16_t defaultZone = kDefaultZone;
};

// What a stored message says of itself, with the texts held in place: the
// callers copy them straight on, so no text is allocated. The names and the
// subject point into header, the MSGID and PID texts into the arrays below,
// so a view is neither copied nor moved.
struct MessageView {
  StoredMessageHeader header;
  std::string_view toName;
  std::string_view fromName;
  std::string_view subject;
  std::string_view msgId;      // only when asked for
  std::string_view programId;  // only when asked for
  FtnAddress dest;
  FtnAddress orig;
  MessageBits bits;
  char msgIdText[kMaxMsgIdText];
  char programIdText[kMaxProgramIdText];

  MessageView() = default;
  MessageView(const MessageView&) = delete;
  MessageView& operator=(const MessageView&) = delete;
};

// The file is opened for reading and updating, so a message that could not
// be changed is refused, as it always was. Nothing is written to it. view is
// filled only when the result is ok.
ReadStatus readMessageView(const char* fileName, MessageView* view, const ReadOptions& options);

// The same from a message its caller opened (for reading only, as a tool
// that reads what it may not write does); the descriptor stays open and
// should be at the file's start.
ReadStatus readMessageFrom(int fd, MessageView* view, const ReadOptions& options);

}  // namespace kelpanto::msgbase
