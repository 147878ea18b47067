#include "system/report_text.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace kelpanto::system {

ReportText::ReportText(std::span<char> buffer) : buffer_(buffer) {
  std::size_t reserved = kReportClosing.size() + 1;
  limit_ = buffer_.size() > reserved ? buffer_.size() - reserved : 0;
  if (!buffer_.empty()) buffer_[0] = 0;
}

bool ReportText::append(std::string_view piece) {
  if (full_ || piece.size() > limit_ - length_) {
    full_ = true;
    return false;
  }
  std::memcpy(buffer_.data() + length_, piece.data(), piece.size());
  length_ += piece.size();
  buffer_[length_] = 0;
  return true;
}

void ReportText::close() {
  if (buffer_.size() < length_ + kReportClosing.size() + 1) return;
  std::memcpy(buffer_.data() + length_, kReportClosing.data(), kReportClosing.size());
  length_ += kReportClosing.size();
  buffer_[length_] = 0;
}

std::string formatText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  int size = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text;
  if (size > 0) {
    text.resize(static_cast<std::size_t>(size));
    std::vsnprintf(text.data(), text.size() + 1, format, again);
  }
  va_end(again);
  return text;
}

}  // namespace kelpanto::system
