// The steps of writing one netmail message, shared by the single call and
// the batch writer so that both put exactly the same bytes on disk.
#pragma once

#include <cstdint>
#include <string>

#include "msgbase/ftn_address.h"
#include "msgbase/netmail_writer.h"
#include "msgbase/stored_message.h"

namespace kelpanto::msgbase {

enum class NetmailStatus {
  written,
  badDestination,  // the destination does not read whole as an address with a zone
  badOrigin,       // the origin does not read whole as an address with a zone
  unreadableBody,  // the body file could not be read
  textTooLong,     // a text given as such does not fit the text buffer with its NUL
  noNumberLeft,    // every number up to the largest 32-bit one is taken
  cannotCreate,    // the message file could not be created (error holds the errno value)
  cannotWrite,     // the message did not reach the disk whole; its file is gone again
};

// What a sysop is told, in a few words.
const char* describeNetmailStatus(NetmailStatus status);

// A request checked and its text taken, ready to become a message image.
struct PreparedNetmail {
  MessageBits bits;
  FtnAddress dest;
  FtnAddress orig;
  std::string text;  // up to its first NUL, every 0x8D already turned into H
};

// Parses the addresses and letters and takes the text; request.directory is
// not looked at.
NetmailStatus prepareNetmail(const NetmailRequest& request, PreparedNetmail* message);

// The whole file: header with the current local date, kludge lines, text, NUL.
std::string messageImage(const NetmailRequest& request, const PreparedNetmail& message,
                         std::uint32_t serial);

// Creates prefix + "N.msg" exclusively for the first N from *number upward
// whose name is free and writes image to it in one call. On success *number
// is the number taken and path the file's path; on failure nothing of the
// call is left on disk and *error holds the errno value where there is one.
NetmailStatus storeMessage(const std::string& prefix, std::int64_t* number,
                           const std::string& image, std::string* path, int* error);

}  // namespace kelpanto::msgbase
