// Standard input read straight from its descriptor in large blocks: a batch
// of 10,000 messages is a few megabytes, which a byte at a time through the
// C++ streams spends a good part of its time on.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace kelpanto::cli {

class InputReader {
 public:
  explicit InputReader(int fd = 0);

  enum class Line {
    got,      // *line holds the next line, without its LF
    end,      // no more input
    tooLong,  // the line runs past maxLength; nothing more of it is read
    failed,   // the input cannot be read; error() says why
  };
  // The next line of at most maxLength bytes. A last line without an LF
  // counts as a line.
  Line next(std::string* line, std::size_t maxLength);

  // Appends what is left of the input, but never more than limit bytes in
  // all: what lies beyond is not read, so an endless input such as /dev/zero
  // ends too. False when the input cannot be read (error() says why).
  bool readUpTo(std::string* text, std::size_t limit);

  // The number of the line next() answered last, from 1.
  std::size_t lineNumber() const { return lineNumber_; }
  int error() const { return error_; }

 private:
  bool fill();

  int fd_;
  std::unique_ptr<char[]> buffer_;
  std::size_t start_ = 0, end_ = 0;  // the bytes of buffer_ not yet handed out
  bool ended_ = false;
  std::size_t lineNumber_ = 0;
  int error_ = 0;
};

// Standard input kept whole, for a reader that checks every line before it
// acts on any: the bytes are read straight into blocks that live as long as
// the reader, and each line is handed out where it lies, free to be changed
// in place, instead of being copied out and given memory of its own.
class HeldInput {
 public:
  using Line = InputReader::Line;
  explicit HeldInput(int fd = 0);

  // The next line, as InputReader::next answers it; its bytes (*size of
  // them from *line, the LF not counted) stay until the reader is gone.
  Line next(char** line, std::size_t* size, std::size_t maxLength);

  std::size_t lineNumber() const { return lineNumber_; }
  int error() const { return error_; }

 private:
  bool fill();

  int fd_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* block_ = nullptr;  // the last of blocks_, where the reading goes on
  std::size_t capacity_ = 0;
  std::size_t start_ = 0;    // where the next line begins in block_
  std::size_t scanned_ = 0;  // up to here block_ holds no LF after start_
  std::size_t end_ = 0;      // the bytes read into block_
  bool ended_ = false;
  std::size_t lineNumber_ = 0;
  int error_ = 0;
};

}  // namespace kelpanto::cli
