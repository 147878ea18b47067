// The message reader on arbitrary files: every text stays within its
// bounds, the plain export gives what the reader gives, and what can be told
// cheaply from the bytes agrees (the header's names and subject, the
// attribute letters in their order, both zones 2 without an INTL line).
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "kelpanto.h"
#include "msgbase/message_reader.h"

namespace {

using kelpanto::fuzz::check;

std::string field(const std::string& bytes, std::size_t offset, std::size_t width) {
  std::string f = bytes.substr(offset, width);
  return f.substr(0, f.find('\0'));
}

// Each letter at most once, in bit order.
constexpr const char* kLetterOrder = "PCYSATOKLHFQRUGDIENWXZVB0MJ1234";

bool inLetterOrder(const std::string& letters) {
  const char* at = kLetterOrder;
  for (char c : letters) {
    const char* found = std::strchr(at, c);
    if (c == 0 || found == nullptr) return false;
    at = found + 1;
  }
  return true;
}

// A buffer of exactly the size the export may fill, so that the address
// sanitizer sees one byte too many.
struct Exact {
  explicit Exact(std::size_t n) : size(n), bytes(new char[n]) { std::memset(bytes.get(), 'Z', n); }
  std::size_t size;
  std::unique_ptr<char[]> bytes;
  std::string text() const {
    check(std::memchr(bytes.get(), 0, size) != nullptr, "no NUL in an output");
    return bytes.get();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace msgbase = kelpanto::msgbase;
  const std::string path = kelpanto::fuzz::scratchFolder() + "/reader.msg";
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  kelpanto::fuzz::writeWhole(path, bytes);

  auto view = std::make_unique<msgbase::MessageView>();
  msgbase::ReadStatus status = msgbase::readMessageView(path.c_str(), view.get(), {});
  check(status == (size >= 190 ? msgbase::ReadStatus::ok : msgbase::ReadStatus::cannotOpen),
        "status");

  Exact to(37), from(37), subject(73), msgId(50), programId(100), dest(24), orig(24), attr(32);
  int32_t rc = KELMSGINFO(path.c_str(), to.bytes.get(), from.bytes.get(), subject.bytes.get(),
                          msgId.bytes.get(), programId.bytes.get(), dest.bytes.get(),
                          orig.bytes.get(), attr.bytes.get());
  check(rc == static_cast<int32_t>(status), "export and reader differ");
  if (status != msgbase::ReadStatus::ok) {
    check(to.bytes[0] == 'Z' && attr.bytes[0] == 'Z', "output written on failure");
    return 0;
  }

  check(to.text() == field(bytes, 36, 36) && view->toName == to.text(), "to");
  check(from.text() == field(bytes, 0, 36) && view->fromName == from.text(), "from");
  check(subject.text() == field(bytes, 72, 72) && view->subject == subject.text(), "subject");
  check(msgId.text() == view->msgId && msgId.text().size() <= 49, "msgid");
  check(programId.text() == view->programId && programId.text().size() <= 99, "pid");
  check(dest.text() == view->dest.text().view() && orig.text() == view->orig.text().view(),
        "addresses");
  std::string letters = attr.text();
  check(inLetterOrder(letters), "attribute letters", letters);

  // Every header attribute bit but bit 10 shows as its letter.
  unsigned attribute = static_cast<unsigned char>(bytes[186]) |
                       static_cast<unsigned>(static_cast<unsigned char>(bytes[187])) << 8;
  const char* bitLetters = "PCYSATOKLH FQRUG";
  for (int bit = 0; bit < 16; ++bit)
    if (bit != 10 && (attribute >> bit & 1) != 0)
      check(letters.find(bitLetters[bit]) != std::string::npos, "attribute bit lost");

  // The header's zone fields are never read: without an INTL line before
  // the body's first NUL (and within its first 64000 bytes) both zones are 2.
  std::string body = bytes.substr(190, 64000);
  body = body.substr(0, body.find('\0'));
  if (body.find("\1INTL ") == std::string::npos)
    check(view->dest.zone == 2 && view->orig.zone == 2, "zones without INTL");
  return 0;
}
