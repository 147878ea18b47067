// The report is one NUL-terminated text in a buffer its caller owns, so that
// two reports built at the same time (two threads) share nothing.
//
// Pieces go in whole or not at all, and each piece ends with a line end, so
// a report that outgrows its buffer stops at a line end. Once a piece has
// been left out every later one is too: the reader never sees a gap in the
// middle. Room for the closing lines is kept from the start, so even a cut
// report ends the way every report ends.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace kelpanto::system {

// An empty line, "---" and an empty line: the end of every report.
inline constexpr std::string_view kReportClosing = "\r---\r\r";

class ReportText {
 public:
  explicit ReportText(std::span<char> buffer);

  // Adds the piece at the end of the text; false (and from then on always
  // false) when it does not fit.
  bool append(std::string_view piece);
  // Adds the closing lines, for which room was kept.
  void close();

  bool full() const { return full_; }
  std::string_view text() const { return {buffer_.data(), length_}; }

 private:
  std::span<char> buffer_;
  std::size_t length_ = 0;
  std::size_t limit_ = 0;  // longest text before the closing lines
  bool full_ = false;
};

// printf into a string of any length.
std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kelpanto::system
