#include "msgbase/text_export.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "msgbase/stored_message.h"
#include "platform/file_handle.h"

namespace kelpanto::msgbase {

namespace {

constexpr std::size_t kInputSize = 64 * 1024;
// Every input byte becomes at most two output bytes.
constexpr std::size_t kOutputSize = 2 * kInputSize;

int openOrFail(const char* path, platform::OpenMode mode) {
  if (path == nullptr) return -EFAULT;
  return platform::operations().openFile(path, mode, 0666);
}

// The position of the next byte c at or after p, searched again only once p
// has passed the last one found, so that a chunk is scanned once per byte.
class NextByte {
 public:
  NextByte(char c, const char* end) : c_(c), end_(end) {}
  const char* from(const char* p) {
    if (found_ == nullptr || found_ < p) {
      found_ = static_cast<const char*>(std::memchr(p, c_, static_cast<std::size_t>(end_ - p)));
      if (found_ == nullptr) found_ = end_;
    }
    return found_;
  }

 private:
  char c_;
  const char* end_;
  const char* found_ = nullptr;
};

// The copy's state lives across chunks: a kludge line or a CR may straddle
// two reads.
struct Copier {
  bool keepKludges;
  bool skipping = false;  // inside a kludge line that is left out
  bool afterCr = false;   // the byte before was a CR, so an LF now is dropped

  // Converts one chunk into out; returns the bytes written there.
  std::size_t convert(const char* p, const char* end, char* out) {
    char* o = out;
    NextByte nextCr('\r', end);
    NextByte nextSoh('\x01', end);
    while (p < end) {
      if (skipping) {
        const char* cr = nextCr.from(p);
        if (cr == end) return static_cast<std::size_t>(o - out);
        skipping = false;  // the CR that ends the kludge goes with it
        p = cr + 1;
        continue;
      }
      if (afterCr) {
        afterCr = false;
        if (*p == '\n') {
          ++p;
          continue;
        }
      }
      const char* stop = nextCr.from(p);
      if (!keepKludges) {
        const char* soh = nextSoh.from(p);
        if (soh < stop) stop = soh;
      }
      std::memcpy(o, p, static_cast<std::size_t>(stop - p));
      o += stop - p;
      p = stop;
      if (p == end) break;
      if (*p == '\r') {
        *o++ = '\r';
        *o++ = '\n';
        afterCr = true;
      } else {
        skipping = true;  // the 0x01 itself is not written
      }
      ++p;
    }
    return static_cast<std::size_t>(o - out);
  }
};

ExportStatus copyBody(int in, int out, bool keepKludges) {
  std::unique_ptr<char[]> input(new (std::nothrow) char[kInputSize]);
  std::unique_ptr<char[]> output(new (std::nothrow) char[kOutputSize]);
  if (!input || !output) return ExportStatus::failed;
  Copier copier{keepKludges};
  // A file shorter than the header simply has no body to copy.
  for (std::uint64_t offset = kHeaderSize;;) {
    long got = platform::operations().readAt(in, input.get(), kInputSize, offset);
    if (got < 0) return ExportStatus::failed;
    if (got == 0) return ExportStatus::ok;
    offset += static_cast<std::uint64_t>(got);
    std::size_t length = copier.convert(input.get(), input.get() + got, output.get());
    if (!platform::writeAll(out, output.get(), length)) return ExportStatus::failed;
  }
}

}  // namespace

ExportStatus exportMessageText(const char* msgFile, const char* outFile, bool keepKludges) {
  // Both opens are attempted whatever the first one gave.
  platform::FileHandle in(openOrFail(msgFile, platform::OpenMode::read));
  platform::FileHandle out(openOrFail(outFile, platform::OpenMode::createOrTruncate));
  ExportStatus status = ExportStatus::failed;
  if (in.isOpen() && out.isOpen()) status = copyBody(in.fd(), out.fd(), keepKludges);
  in.close();
  if (out.close() != 0) status = ExportStatus::failed;
  // No output remains of an export that did not complete.
  if (status != ExportStatus::ok && outFile != nullptr) platform::operations().removeFile(outFile);
  return status;
}

}  // namespace kelpanto::msgbase
