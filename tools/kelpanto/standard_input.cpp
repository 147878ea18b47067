#include "standard_input.h"

#include <algorithm>
#include <cstring>

#include "platform/file_handle.h"

namespace kelpanto::cli {

namespace {

constexpr std::size_t kBlockSize = 256 * 1024;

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

}  // namespace kelpanto::cli
