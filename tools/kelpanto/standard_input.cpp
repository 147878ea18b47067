#include "standard_input.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/file_handle.h"
#include "platform/platform.h"

namespace kelpanto::cli {

namespace {

constexpr std::size_t kBlockSize = 256 * 1024;

// HeldInput's blocks, and the most one read asks for: a batch from a pipe
// grows 4 MiB at a time, each block starting with the line the one before
// left unfinished. A file is given one block of its size (up to 256 MiB), so
// its lines are never moved.
constexpr std::size_t kHeldBlockSize = 4 * 1024 * 1024;
constexpr std::size_t kLargestFileBlock = 256 * 1024 * 1024;

}  // namespace

InputReader::InputReader(int fd) : fd_(fd), buffer_(new char[kBlockSize]) {}

bool InputReader::fill() {
  long got = platform::readSome(fd_, buffer_.get(), kBlockSize);
  if (got < 0) {
    error_ = static_cast<int>(-got);
    return false;
  }
  start_ = 0;
  end_ = static_cast<std::size_t>(got);
  ended_ = got == 0;
  return true;
}

InputReader::Line InputReader::next(std::string* line, std::size_t maxLength) {
  line->clear();
  bool any = false;  // a byte of this line was seen, so the end of input ends a line
  for (;;) {
    if (start_ < end_) {
      const char* p = buffer_.get() + start_;
      std::size_t size = end_ - start_;
      const auto* lf = static_cast<const char*>(std::memchr(p, '\n', size));
      std::size_t take = lf != nullptr ? static_cast<std::size_t>(lf - p) : size;
      if (take > maxLength - line->size()) {
        ++lineNumber_;
        return Line::tooLong;
      }
      line->append(p, take);
      start_ += take;
      any = true;
      if (lf != nullptr) {
        ++start_;
        ++lineNumber_;
        return Line::got;
      }
    }
    if (ended_ || !fill()) {
      if (error_ != 0) return Line::failed;
      if (!any) return Line::end;
      ++lineNumber_;
      return Line::got;
    }
  }
}

bool InputReader::readUpTo(std::string* text, std::size_t limit) {
  for (;;) {
    std::size_t room = limit > text->size() ? limit - text->size() : 0;
    std::size_t take = std::min(room, end_ - start_);
    text->append(buffer_.get() + start_, take);
    start_ += take;
    if (text->size() >= limit || ended_) return true;
    if (!fill()) return false;
  }
}

HeldInput::HeldInput(int fd) : fd_(fd) {}

bool HeldInput::fill() {
  if (end_ == capacity_) {
    std::size_t size = kHeldBlockSize;
    platform::FileStatus status;
    // One byte more than the file, so that the read which finds its end
    // needs no block of its own.
    if (blocks_.empty() && platform::operations().statFile(fd_, &status) == 0 && status.isRegular)
      size = std::max<std::size_t>(std::min<std::uint64_t>(status.size, kLargestFileBlock) + 1,
                                   kBlockSize);
    std::size_t unfinished = end_ - start_;
    std::unique_ptr<char[]> block(new char[unfinished + size]);
    if (unfinished != 0) std::memcpy(block.get(), block_ + start_, unfinished);
    scanned_ -= start_;
    start_ = 0;
    end_ = unfinished;
    capacity_ = unfinished + size;
    block_ = block.get();
    blocks_.push_back(std::move(block));
  }
  long got = platform::readSome(fd_, block_ + end_, std::min(capacity_ - end_, kHeldBlockSize));
  if (got < 0) {
    error_ = static_cast<int>(-got);
    return false;
  }
  end_ += static_cast<std::size_t>(got);
  ended_ = got == 0;
  return true;
}

HeldInput::Line HeldInput::next(char** line, std::size_t* size, std::size_t maxLength) {
  for (;;) {
    const char* lf = nullptr;
    if (end_ > scanned_)
      lf = static_cast<const char*>(std::memchr(block_ + scanned_, '\n', end_ - scanned_));
    std::size_t length = (lf != nullptr ? static_cast<std::size_t>(lf - block_) : end_) - start_;
    if (length > maxLength) {
      ++lineNumber_;
      return Line::tooLong;
    }
    if (lf != nullptr || (ended_ && length != 0)) {
      *line = block_ + start_;
      *size = length;
      start_ += length + (lf != nullptr ? 1 : 0);
      scanned_ = start_;
      ++lineNumber_;
      return Line::got;
    }
    scanned_ = end_;
    if (ended_) return Line::end;
    if (!fill()) return Line::failed;
  }
}

}  // namespace kelpanto::cli
