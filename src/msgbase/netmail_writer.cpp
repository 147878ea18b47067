#include "msgbase/netmail_writer.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "msgbase/ftn_address.h"
#include "msgbase/netmail_parts.h"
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
// names none (and source allows it), body itself; in both cases up to its
// first NUL. A failure when the text cannot be had whole: the file cannot be
// read, or a literal text does not fit the text buffer with its NUL.
NetmailStatus takeBody(const char* body, BodySource source, std::string& text) {
  text.clear();
  if (body == nullptr) return NetmailStatus::written;
  if (source != BodySource::text) {
    // The open refuses a folder (or a FIFO, a device), which was never a
    // body file: its name is then the text, as for a name that is no file.
    FileHandle file(body, OpenMode::read);
    if (file.isOpen()) {
      text.resize(kMaxBodyFromFile);
      long got = platform::readFully(file.fd(), text.data(), kMaxBodyFromFile);
      if (got < 0) return NetmailStatus::unreadableBody;
      text.resize(static_cast<std::size_t>(got));
      std::size_t nul = text.find('\0');
      if (nul != std::string::npos) text.resize(nul);
      return NetmailStatus::written;
    }
    if (source == BodySource::file) return NetmailStatus::unreadableBody;
  }
  std::size_t length = std::strlen(body);
  if (length >= kTextBufferSize) return NetmailStatus::textTooLong;
  text.assign(body, length);
  return NetmailStatus::written;
}

}  // namespace

const char* describeNetmailStatus(NetmailStatus status) {
  switch (status) {
    case NetmailStatus::written:
      return "written";
    case NetmailStatus::badDestination:
      return "the destination is not an address with a zone (zone:net/node)";
    case NetmailStatus::badOrigin:
      return "the origin is not an address with a zone (zone:net/node)";
    case NetmailStatus::unreadableBody:
      return "the text file cannot be read";
    case NetmailStatus::textTooLong:
      return "the text is longer than 364,199 bytes";
    case NetmailStatus::noNumberLeft:
      return "no message number is left in the folder (2147483647.msg exists)";
    case NetmailStatus::cannotCreate:
      return "the message file cannot be created";
    case NetmailStatus::cannotWrite:
      return "the message could not be written whole (nothing was left behind)";
  }
  return "unknown failure";
}

NetmailStatus prepareNetmail(const NetmailRequest& request, PreparedNetmail* message) {
  message->bits = bitsFromLetters(request.attributeLetters);
  // Read whole: a mistyped number or a stray word must not mail another node.
  FtnAddress::Reading dest = message->dest.parseWhole(request.destAddress);
  FtnAddress::Reading orig = message->orig.parseWhole(request.origAddress);
  if (dest != FtnAddress::Reading::ok) return NetmailStatus::badDestination;
  if (orig != FtnAddress::Reading::ok) return NetmailStatus::badOrigin;
  NetmailStatus taken = takeBody(request.body, request.bodySource, message->text);
  if (taken != NetmailStatus::written) return taken;
  // 0x8D is the soft carriage return of stored message text, which readers
  // drop or break the line at. In code page 866 the same byte is the
  // Cyrillic capital EN, so Russian text would lose that letter; the Latin H
  // looks the same and survives every reader. Looked for with find (a
  // memchr), which is many times faster than a loop over a long text's bytes.
  std::string& text = message->text;
  for (std::size_t at = text.find('\x8D'); at != std::string::npos; at = text.find('\x8D', at + 1))
    text[at] = 'H';
  return NetmailStatus::written;
}

std::string messageImage(const NetmailRequest& request, const PreparedNetmail& message,
                         std::uint32_t serial) {
  const FtnAddress& dest = message.dest;
  const FtnAddress& orig = message.orig;
  MessageBits bits = message.bits;
  const std::string& text = message.text;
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

NetmailStatus storeMessage(const std::string& prefix, std::int64_t* number,
                           const std::string& image, std::string* path, int* error) {
  *error = 0;
  // Never replace a message: a number another writer took meanwhile (or any
  // other entry of that name) sends us on to the next one, without a new scan.
  FileHandle file;
  for (;; ++*number) {
    if (*number > std::numeric_limits<std::int32_t>::max()) return NetmailStatus::noNumberLeft;
    *path = prefix + std::to_string(*number) + ".msg";
    file = FileHandle(path->c_str(), OpenMode::createExclusive, kMessagePermissions);
    if (file.isOpen()) break;
    if (file.fd() != -EEXIST) {
      *error = -file.fd();
      return NetmailStatus::cannotCreate;
    }
  }

  // One write call for the whole message; a message that did not arrive
  // whole is no message, and its file goes again.
  bool written = platform::writeAll(file.fd(), image.data(), image.size());
  int closed = file.close();
  if (!written || closed != 0) {
    platform::operations().removeFile(path->c_str());
    *error = closed < 0 ? -closed : 0;
    return NetmailStatus::cannotWrite;
  }
  return NetmailStatus::written;
}

const char* sendMail(const NetmailRequest& request) {
  PreparedNetmail message;
  if (prepareNetmail(request, &message) != NetmailStatus::written) return nullptr;
  if (request.directory == nullptr) return nullptr;

  // The serial is only used up once the message is on disk; every way out
  // before that gives it back.
  MsgIdSerialClaim serial;
  std::string image = messageImage(request, message, serial.serial());

  std::string prefix = platform::joinPath(request.directory, "");
  std::int64_t number = nextMessageNumber(request.directory);
  std::string path;
  int error;
  if (storeMessage(prefix, &number, image, &path, &error) != NetmailStatus::written) return nullptr;
  serial.keep();
  lastWrittenPath = std::move(path);
  return lastWrittenPath.c_str();
}

}  // namespace kelpanto::msgbase
