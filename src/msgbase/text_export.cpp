#include "msgbase/text_export.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "msgbase/stored_message.h"
#include "platform/file_handle.h"

namespace kelpanto::msgbase {

namespace {

// Large reads and writes keep the number of system calls small; the output
// goes out in whole units of kOutputSize, so that every write but the last
// covers whole pages of the file.
constexpr std::size_t kInputSize = 256 * 1024;
constexpr std::size_t kOutputSize = 256 * 1024;
// The copy may run this far past the output limit: one block of 64 input
// bytes gives at most 128 output bytes, and its 64-byte stores reach up to
// 64 bytes beyond the last byte kept.
constexpr std::size_t kBlock = 64;
constexpr std::size_t kOutputSlack = 4 * kBlock;

int openOrFail(const char* path, platform::OpenMode mode) {
  if (path == nullptr) return -EFAULT;
  return platform::openFile(path, mode, 0666);
}

// A FIFO, a device or a folder, or a link to one: no text file of ours, and
// never removed.
bool isSpecialEntry(const char* path) {
  platform::FileStatus status;
  return platform::operations().statTarget(path, &status) == 0 && !status.isRegular;
}

// Whether path leads to the file whose status is given (the same name, a
// second hard link, a symbolic link to it).
bool leadsToFile(const char* path, const platform::FileStatus& file) {
  platform::FileStatus status;
  return path != nullptr && platform::operations().statTarget(path, &status) == 0 &&
         platform::isSameFile(status, file);
}

// Bits from position `from` on (none when from is 64 or more).
std::uint64_t bitsFrom(std::size_t from) { return from >= 64 ? 0 : ~std::uint64_t{0} << from; }

#if defined(__SSE2__)
// 64 bytes of input held in four vector registers (written out by hand: a
// loop over an array of them ends up in memory).
struct Block {
  __m128i a, b, c, d;

  static __m128i load(const char* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  }
  explicit Block(const char* p) : a(load(p)), b(load(p + 16)), c(load(p + 32)), d(load(p + 48)) {}

  // One bit per byte equal to one of the bytes of x or of y, the first byte
  // in the lowest bit.
  std::uint64_t positionsOf(__m128i x, __m128i y) const {
    auto bits = [&](__m128i part) -> std::uint64_t {
      __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(part, x), _mm_cmpeq_epi8(part, y));
      return static_cast<unsigned>(_mm_movemask_epi8(hits));
    };
    return bits(a) | bits(b) << 16 | bits(c) << 32 | bits(d) << 48;
  }
  void store(char* o) const {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), a);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 16), b);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 32), c);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 48), d);
  }
};

// Copies 64 bytes, of which the caller keeps as many as it needs.
void copyBlock(char* o, const char* p) { Block(p).store(o); }
#endif

// The copy's state lives across chunks: a kludge line or a CR may straddle
// two reads, and a chunk may fill the output part way through.
class Copier {
 public:
  explicit Copier(bool keepKludges) : keepKludges_(keepKludges) {}

  // Converts input from p on into out, up to the end of the input or until
  // out has reached limit (it may write up to kOutputSlack bytes past limit);
  // returns where the input stopped. The state is held in locals while the
  // bytes go through, since stores through char pointers could alias it.
  const char* convert(const char* p, const char* end, char*& out, const char* limit) {
    State s{p, out, skipping_, afterCr_};
    while (s.p < end && s.o < limit) {
      if (s.skipping) {
        auto* cr =
            static_cast<const char*>(std::memchr(s.p, '\r', static_cast<std::size_t>(end - s.p)));
        if (cr == nullptr) {
          s.p = end;
          break;
        }
        s.skipping = false;  // the CR that ends the kludge goes with it
        s.p = cr + 1;
        continue;
      }
      if (s.afterCr) {
        s.afterCr = false;
        if (*s.p == '\n') {
          ++s.p;
          continue;
        }
      }
#if defined(__SSE2__)
      if (static_cast<std::size_t>(end - s.p) >= 2 * kBlock) {
        copyBlocks(s, end, limit);
        continue;
      }
#endif
      copyRun(s, end, limit);
    }
    out = s.o;
    skipping_ = s.skipping;
    afterCr_ = s.afterCr;
    return s.p;
  }

 private:
  struct State {
    const char* p;
    char* o;
    bool skipping;  // inside a kludge line that is left out
    bool afterCr;   // the byte before was a CR, so an LF now is dropped
  };

  // One run of plain bytes and the CR or 0x01 that ends it, if it lies
  // before end and the output has room.
  void copyRun(State& s, const char* end, const char* limit) const {
    std::size_t room = static_cast<std::size_t>(limit - s.o);
    std::size_t length = static_cast<std::size_t>(end - s.p);
    if (length > room) length = room;
    auto* stop = static_cast<const char*>(std::memchr(s.p, '\r', length));
    if (stop == nullptr) stop = s.p + length;
    if (!keepKludges_) {
      auto* soh =
          static_cast<const char*>(std::memchr(s.p, '\x01', static_cast<std::size_t>(stop - s.p)));
      if (soh != nullptr) stop = soh;
    }
    std::memcpy(s.o, s.p, static_cast<std::size_t>(stop - s.p));
    s.o += stop - s.p;
    s.p = stop;
    if (s.p == end || s.o >= limit) return;
    if (*s.p == '\r') {
      s.o[0] = '\r';
      s.o[1] = '\n';
      s.o += 2;
      s.afterCr = true;
    } else {
      s.skipping = true;  // the 0x01 itself is not written
    }
    ++s.p;
  }

#if defined(__SSE2__)
  // The same rules applied 64 bytes at a time while at least two blocks of
  // input remain (so that every load stays inside the input), outside a
  // kludge line and with no LF pending. Lines are short: finding the CR and
  // 0x01 bytes of a whole block at once, and walking their bits, keeps the
  // next load independent of where the last line ended, where a search per
  // line would wait for each result before it could start the next.
  void copyBlocks(State& s, const char* end, const char* limit) const {
    const char* p = s.p;
    char* o = s.o;
    const __m128i crs = _mm_set1_epi8('\r');
    // With kludges kept only the CR stops a run.
    const __m128i others = _mm_set1_epi8(keepKludges_ ? '\r' : '\x01');
    while (static_cast<std::size_t>(end - p) >= 2 * kBlock && o < limit) {
      Block block(p);
      std::uint64_t stops = block.positionsOf(crs, others);
      if (stops == 0) {
        block.store(o);
        o += kBlock;
        p += kBlock;
        continue;
      }
      std::size_t start = 0;  // the first byte of the block not yet dealt with
      do {
        auto at = static_cast<std::size_t>(std::countr_zero(stops));
        copyBlock(o, p + start);
        o += at - start;
        if (p[at] == '\r') {
          o[0] = '\r';
          o[1] = '\n';
          o += 2;
          start = at + 1;
          if (p[start] == '\n') ++start;  // may be the first byte of the next block
        } else {
          // A kludge line: everything up to and including the next CR.
          std::uint64_t ends = block.positionsOf(crs, crs) & bitsFrom(at + 1);
          if (ends == 0) {
            // It runs past this block; the search for its end takes over.
            s.p = p + kBlock;
            s.o = o;
            s.skipping = true;
            return;
          }
          start = static_cast<std::size_t>(std::countr_zero(ends)) + 1;
        }
        stops &= bitsFrom(start);
      } while (stops != 0);
      if (start < kBlock) {
        copyBlock(o, p + start);
        o += kBlock - start;
        start = kBlock;
      }
      p += start;
    }
    s.p = p;
    s.o = o;
  }
#endif

  bool keepKludges_;
  bool skipping_ = false;
  bool afterCr_ = false;
};

// Writes a unit of the converted text. For Unix tools (unixText) every CR
// goes, which leaves LF line ends since the conversion writes each CR with its
// LF, and the text ends at the body's NUL; *ended then says that nothing
// after it is wanted. Only the unit's own bytes are changed, not what ran
// past it.
bool emit(int out, char* data, std::size_t size, bool unixText, bool* ended) {
  if (!unixText) return platform::writeAll(out, data, size);
  auto* nul = static_cast<char*>(std::memchr(data, 0, size));
  if (nul != nullptr) {
    size = static_cast<std::size_t>(nul - data);
    *ended = true;
  }
  char* kept = std::remove(data, data + size, '\r');
  return platform::writeAll(out, data, static_cast<std::size_t>(kept - data));
}

ExportStatus copyBody(int in, int out, bool keepKludges, bool unixText) {
  std::unique_ptr<char[]> input(new (std::nothrow) char[kInputSize]);
  std::unique_ptr<char[]> output(new (std::nothrow) char[kOutputSize + kOutputSlack]);
  if (!input || !output) return ExportStatus::failed;
  const char* limit = output.get() + kOutputSize;
  char* o = output.get();
  Copier copier(keepKludges);
  bool ended = false;
  // A file shorter than the header simply has no body to copy.
  for (std::uint64_t offset = kHeaderSize; !ended;) {
    long got = platform::readSomeAt(in, input.get(), kInputSize, offset);
    if (got < 0) return ExportStatus::failed;
    if (got == 0) break;
    offset += static_cast<std::uint64_t>(got);
    const char* end = input.get() + got;
    for (const char* p = input.get();;) {
      p = copier.convert(p, end, o, limit);
      if (o < limit) break;  // the chunk is used up
      if (!emit(out, output.get(), kOutputSize, unixText, &ended)) return ExportStatus::failed;
      if (ended) return ExportStatus::ok;
      // What ran past the limit starts the next unit.
      std::size_t over = static_cast<std::size_t>(o - limit);
      std::memmove(output.get(), limit, over);
      o = output.get() + over;
    }
  }
  std::size_t rest = static_cast<std::size_t>(o - output.get());
  if (rest > 0 && !emit(out, output.get(), rest, unixText, &ended)) return ExportStatus::failed;
  return ExportStatus::ok;
}

}  // namespace

ExportStatus exportMessageText(const char* msgFile, const char* outFile, bool keepKludges) {
  platform::FileStatus message;
  int statResult = -1;
  platform::FileHandle in(
      msgFile == nullptr
          ? -EFAULT
          : platform::openFileWithStatus(msgFile, platform::OpenMode::read, &message, &statResult));
  // An output that is the message itself would be emptied by its open
  // before a byte of it was read: refused as cp refuses it, before anything
  // is opened for writing, and nothing is removed (that would be the
  // message).
  if (in.isOpen() && statResult == 0 && leadsToFile(outFile, message)) return ExportStatus::failed;
  // Both opens are attempted whatever the first one gave.
  platform::FileHandle out(openOrFail(outFile, platform::OpenMode::createOrTruncate));
  ExportStatus status = ExportStatus::failed;
  if (in.isOpen() && out.isOpen()) status = copyBody(in.fd(), out.fd(), keepKludges, false);
  in.close();
  if (out.close() != 0) status = ExportStatus::failed;
  // No output remains of an export that did not complete; an entry that is
  // no file to write (a FIFO, a device) was never opened and stays as it is.
  if (status != ExportStatus::ok && outFile != nullptr && !isSpecialEntry(outFile))
    platform::operations().removeFile(outFile);
  return status;
}

ExportStatus exportMessageTextBetween(int msgFd, int outFd, bool keepKludges, bool unixText) {
  return copyBody(msgFd, outFd, keepKludges, unixText);
}

}  // namespace kelpanto::msgbase
