// Writing a new netmail message into a message directory.
#pragma once

#include <cstddef>

namespace kelpanto::msgbase {

// The text buffer of one call holds the body and its NUL.
inline constexpr std::size_t kTextBufferSize = 364200;
// A body taken from a file is cut after this many bytes.
inline constexpr std::size_t kMaxBodyFromFile = 364100;

// Where a message's text comes from.
enum class BodySource {
  fileOrText,  // body names a file to read or, when none opens, is the text (the exports' rule)
  text,        // body is the text itself, even when it happens to name a file (a
               // text made by a program, which could name a file only by accident)
  file,        // body names a file; a file that cannot be read fails the message
};

// The arguments in their export order. Null pointers: directory, destAddress
// and origAddress make the call fail; any other is taken as empty.
struct NetmailRequest {
  const char* directory = nullptr;
  const char* toName = nullptr;
  const char* fromName = nullptr;
  const char* destAddress = nullptr;
  const char* origAddress = nullptr;
  const char* subject = nullptr;
  const char* replyId = nullptr;
  const char* attributeLetters = nullptr;
  const char* programId = nullptr;
  const char* body = nullptr;
  BodySource bodySource = BodySource::fileOrText;
};

// Writes the message as the next free "N.msg" and returns its path, held by
// the library until the next successful call on the same thread (a failed
// call leaves it as it was); null when no message was written (and then no
// file of the call is left behind). Any number of threads may call at once.
const char* sendMail(const NetmailRequest& request);

}  // namespace kelpanto::msgbase
