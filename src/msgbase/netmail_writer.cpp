#include "msgbase/netmail_writer.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "msgbase/ftn_address.h"
#include "msgbase/numbering.h"
#include "msgbase/stored_message.h"
#include "platform/file_handle.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace kelpanto::msgbase {

namespace {

using platform::FileHandle;
using platform::OpenMode;

// The path of the message written last, one per thread: a caller holds the
// pointer it was given until its own next successful call, whatever other
// threads write meanwhile. It grows to hold any path, so a long directory
// never gets its path cut.
thread_local std::string lastWrittenPath;

// As a C program's fopen would create it; the umask decides the rest.
constexpr unsigned kMessagePermissions = 0666;

// The message text: the content of the file that body names or, when it
// names none, body itself; in both cases up to its first NUL. False when the
// text cannot be had whole: the file cannot be read, or a literal text does
// not fit the text buffer with its NUL. A body that is text only is never
// opened.
bool takeBody(const char* body, bool bodyIsText, std::string& text) {
  text.clear();
  if (body == nullptr) return true;
  if (!bodyIsText) {
    FileHandle file(body, OpenMode::read);
    platform::FileStatus status;
    // A folder opens for reading here but was never a body file.
    if (file.isOpen() &&
        !(platform::operations().statFile(file.fd(), &status) == 0 && status.isDirectory)) {
      text.resize(kMaxBodyFromFile);
      long got = platform::readFully(file.fd(), text.data(), kMaxBodyFromFile);
      if (got < 0) return false;
      text.resize(static_cast<std::size_t>(got));
      std::size_t nul = text.find('\0');
      if (nul != std::string::npos) text.resize(nul);
      return true;
    }
  }
  std::size_t length = std::strlen(body);
  if (length >= kTextBufferSize) return false;
  text.assign(body, length);
  return true;
}

std::string messageImage(const NetmailRequest& request, const FtnAddress& dest,
                         const FtnAddress& orig, MessageBits bits, std::uint32_t serial,
                         const std::string& text) {
  StoredMessageHeader header;
  setHeaderText(header.fromUserName, kNameFieldSize, request.fromName);
  setHeaderText(header.toUserName, kNameFieldSize, request.toName);
  setHeaderText(header.subject, kSubjectFieldSize, request.subject);
  header.destNode = dest.node;
  header.destNet = dest.net;
  header.origNode = orig.node;
  header.origNet = orig.net;
  header.attribute = bits.attribute;
  // Zones and points travel in the kludge lines only; the header keeps 0.
  platform::LocalTime now;
  if (!platform::operations().localTime(platform::operations().currentTime(), &now))
    now = {1970, 1, 1, 0, 0, 0};
  formatDateTime(now, header.dateTime);

  unsigned char bytes[kHeaderSize];
  encodeHeader(header, bytes);
  std::string image;
  image.reserve(kHeaderSize + 256 + text.size() + 1);
  image.append(reinterpret_cast<const char*>(bytes), kHeaderSize);
  KludgeLines lines{dest, orig, bits.kludgeFlags, serial, request.replyId, request.programId};
  appendKludgeLines(image, lines);
  image += text;
  image += '\0';
  return image;
}

}  // namespace

const char* sendMail(const NetmailRequest& request) {
  MessageBits bits = bitsFromLetters(request.attributeLetters);
  FtnAddress dest, orig;
  dest.parse(request.destAddress);
  orig.parse(request.origAddress);
  if (dest.zone == 0 || orig.zone == 0) return nullptr;
  if (request.directory == nullptr) return nullptr;

  std::string text;
  if (!takeBody(request.body, request.bodyIsText, text)) return nullptr;
  // 0x8D is the soft carriage return of stored message text, which readers
  // drop or break the line at. In code page 866 the same byte is the
  // Cyrillic capital EN, so Russian text would lose that letter; the Latin H
  // looks the same and survives every reader.
  for (char& c : text)
    if (c == '\x8D') c = 'H';

  // The serial is only used up once the message is on disk; every way out
  // before that gives it back.
  MsgIdSerialClaim serial;
  std::string image = messageImage(request, dest, orig, bits, serial.serial(), text);

  // Never replace a message: a number another writer took meanwhile (or any
  // other entry of that name) sends us on to the next one, without a new scan.
  std::string prefix = platform::joinPath(request.directory, "");
  std::string path;
  FileHandle file;
  for (std::int64_t number = nextMessageNumber(request.directory);; ++number) {
    if (number > std::numeric_limits<std::int32_t>::max()) return nullptr;
    path = prefix + std::to_string(number) + ".msg";
    file = FileHandle(path.c_str(), OpenMode::createExclusive, kMessagePermissions);
    if (file.isOpen()) break;
    if (file.fd() != -EEXIST) return nullptr;
  }

  // One write call for the whole message; a message that did not arrive
  // whole is no message, and its file goes again.
  bool written = platform::writeAll(file.fd(), image.data(), image.size());
  bool closed = file.close() == 0;
  if (!written || !closed) {
    platform::operations().removeFile(path.c_str());
    return nullptr;
  }
  serial.keep();
  lastWrittenPath = std::move(path);
  return lastWrittenPath.c_str();
}

}  // namespace kelpanto::msgbase
