#include "nodelist/node_lookup.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "nodelist/index_format.h"
#include "platform/file_handle.h"
#include "platform/platform.h"

namespace kelpanto::nodelist {

namespace {

using platform::FileHandle;
using platform::OpenMode;
using platform::operations;

// Reads exactly size bytes at offset; false when fewer arrive.
bool readExactly(int fd, void* buffer, std::size_t size, std::uint64_t offset) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    long n = platform::readSomeAt(fd, bytes + done, size - done, offset + done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// Positioned reads of the index. The first bytes are read once, so that the
// header and the file list (read twice per lookup) usually cost no further
// system call; once the search has narrowed to a few hundred records, they
// are read in one call and the remaining probes are served from memory. The
// search itself, and so its answer, stays the same.
class IndexReader {
 public:
  static constexpr std::size_t kBlockSize = 4096;

  explicit IndexReader(int fd) : fd_(fd) {
    long n = platform::readSomeAt(fd_, prefix_, sizeof prefix_, 0);
    prefixSize_ = n > 0 ? static_cast<std::size_t>(n) : 0;
  }

  bool read(void* buffer, std::size_t size, std::uint64_t offset) const {
    if (offset + size <= prefixSize_) {
      std::memcpy(buffer, prefix_ + offset, size);
      return true;
    }
    if (blockSize_ != 0 && offset >= blockOffset_ && offset + size <= blockOffset_ + blockSize_) {
      std::memcpy(buffer, block_ + (offset - blockOffset_), size);
      return true;
    }
    return readExactly(fd_, buffer, size, offset);
  }

  // Reads size bytes (at most kBlockSize) at offset for the reads to come.
  bool holdBlock(std::uint64_t offset, std::size_t size) {
    if (!readExactly(fd_, block_, size, offset)) return false;
    blockOffset_ = offset;
    blockSize_ = size;
    return true;
  }
  bool holdsBlock() const { return blockSize_ != 0; }

 private:
  int fd_;
  unsigned char prefix_[512];
  std::size_t prefixSize_ = 0;
  unsigned char block_[kBlockSize];
  std::uint64_t blockOffset_ = 0;
  std::size_t blockSize_ = 0;
};

int compareRecord(const unsigned char* record, const msgbase::FtnAddress& key) {
  const std::uint16_t keyFields[4] = {key.zone, key.net, key.node, key.point};
  for (int i = 0; i < 4; ++i) {
    std::uint16_t field = readLe16(record + 2 * i);
    if (field != keyFields[i]) return field < keyFields[i] ? -1 : 1;
  }
  return 0;
}

// Where the records lie: from start to the end of the file.
struct RecordTable {
  std::uint64_t start = kHeaderSize;
  std::uint64_t count = 0;
};

enum class Search { found, absent, unreadable };

// The number of nodelists the header names; 0 for a header that is not one
// of an index.
unsigned readFileCount(const IndexReader& index) {
  unsigned char header[kHeaderSize];
  if (!index.read(header, sizeof header, 0) ||
      std::memcmp(header, kIndexMagic, sizeof kIndexMagic) != 0)
    return 0;
  unsigned fileCount = header[kFileCountOffset];
  return fileCount <= kMaxFiles ? fileCount : 0;
}

// The table begins behind the file list. A file list that runs past the end
// leaves no room for a table.
RecordTable locateTable(const IndexReader& index, unsigned fileCount, std::uint64_t fileSize) {
  RecordTable table;
  for (unsigned entry = 0; entry < fileCount && table.start < fileSize; ++entry) {
    unsigned char lengthBytes[2];
    if (!index.read(lengthBytes, 2, table.start)) {
      table.start = fileSize;
      break;
    }
    table.start += 2 + readLe16(lengthBytes) + 4;
  }
  table.count = table.start < fileSize ? (fileSize - table.start) / kRecordSize : 0;
  return table;
}

// Bounds move to mid itself, so that the window of at most six records
// left over is the same every time and duplicates resolve the same way.
// Once the span fits one block it is read whole for the probes to come.
Search narrow(IndexReader& index, const RecordTable& table, const msgbase::FtnAddress& key,
              std::uint64_t* low, std::uint64_t* high, unsigned char* record) {
  while (*high - *low > 5) {
    std::uint64_t last = std::min(*high, table.count - 1);
    std::uint64_t span = (last - *low + 1) * kRecordSize;
    if (!index.holdsBlock() && span <= IndexReader::kBlockSize &&
        !index.holdBlock(table.start + kRecordSize * *low, static_cast<std::size_t>(span)))
      return Search::unreadable;
    std::uint64_t mid = (*low + *high) / 2;
    if (!index.read(record, kRecordSize, table.start + kRecordSize * mid))
      return Search::unreadable;
    int c = compareRecord(record, key);
    if (c == 0) return Search::found;
    (c < 0 ? *low : *high) = mid;
  }
  return Search::absent;
}

// The window left by narrow, read with one call and scanned in order.
Search scanWindow(const IndexReader& index, const RecordTable& table,
                  const msgbase::FtnAddress& key, std::uint64_t low, std::uint64_t high,
                  unsigned char* record) {
  if (low >= table.count) return Search::absent;
  std::uint64_t last = std::min(high, table.count - 1);
  unsigned char window[6 * kRecordSize];
  std::size_t size = static_cast<std::size_t>(last - low + 1) * kRecordSize;
  if (!index.read(window, size, table.start + kRecordSize * low)) return Search::unreadable;
  for (std::size_t at = 0; at < size; at += kRecordSize) {
    if (compareRecord(window + at, key) == 0) {
      std::memcpy(record, window + at, kRecordSize);
      return Search::found;
    }
  }
  return Search::absent;
}

Search findRecord(IndexReader& index, const RecordTable& table, const msgbase::FtnAddress& key,
                  unsigned char* record) {
  std::uint64_t low = 0, high = table.count;
  Search narrowed = narrow(index, table, key, &low, &high, record);
  return narrowed != Search::absent ? narrowed : scanWindow(index, table, key, low, high, record);
}

// The name of file entry `number` (1-based), cut at its first zero byte. A
// name longer than the kNameBufferSize bytes such readers have always held
// is read whole rather than refused: a longer path is still a valid path.
class EntryName {
 public:
  bool load(const IndexReader& index, unsigned number) {
    std::uint64_t position = kHeaderSize;
    for (unsigned entry = 1;; ++entry) {
      unsigned char lengthBytes[2];
      if (!index.read(lengthBytes, 2, position)) return false;
      std::size_t length = readLe16(lengthBytes);
      if (entry == number) {
        char* target = inline_;
        if (length + 1 > sizeof inline_) {
          heap_.reset(new (std::nothrow) char[length + 1]);
          if (!heap_) return false;
          target = heap_.get();
        }
        if (!index.read(target, length, position + 2)) return false;
        target[length] = 0;
        name_ = target;
        return true;
      }
      position += 2 + length + 4;
    }
  }
  const char* get() const { return name_; }

 private:
  char inline_[kNameBufferSize + 1];
  std::unique_ptr<char[]> heap_;
  const char* name_ = "";
};

// Reads one line as a text-mode stream delivers it: CR dropped, Ctrl-Z the end
// of the file, at most limit characters, ending after its LF.
std::size_t readLine(int fd, std::uint64_t offset, char* line, std::size_t limit) {
  std::size_t got = 0;
  unsigned char chunk[512];
  while (got < limit) {
    long n = platform::readSomeAt(fd, chunk, sizeof chunk, offset);
    if (n <= 0) break;
    offset += static_cast<std::uint64_t>(n);
    for (long i = 0; i < n; ++i) {
      unsigned char c = chunk[i];
      if (c == 0x1A) return got;
      if (c == '\r') continue;
      line[got++] = static_cast<char>(c);
      if (c == '\n' || got == limit) return got;
    }
  }
  return got;
}

// The line at offset of the nodelist called name, zero-terminated in line.
NodeLookupStatus deliverLine(const char* name, std::uint32_t offset, char* line,
                             std::size_t maxLineLength) {
  if (maxLineLength < 2) return NodeLookupStatus::nodelistUnreadable;
  FileHandle textFile(name, OpenMode::read);
  if (!textFile.isOpen()) return NodeLookupStatus::nodelistUnreadable;
  std::size_t got = readLine(textFile.fd(), offset, line, maxLineLength - 1);
  if (got == 0) return NodeLookupStatus::nodelistUnreadable;
  line[got] = 0;
  return NodeLookupStatus::found;
}

}  // namespace

NodeLookupStatus nodeLookup(const char* indexPath, const msgbase::FtnAddress& key, char* line,
                            std::size_t maxLineLength) {
  if (indexPath == nullptr) return NodeLookupStatus::indexUnreadable;

  EntryName name;
  std::uint32_t lineOffset = 0;
  {
    FileHandle indexFile(indexPath, OpenMode::read);
    if (!indexFile.isOpen()) return NodeLookupStatus::indexUnreadable;
    IndexReader index(indexFile.fd());
    unsigned fileCount = readFileCount(index);
    platform::FileStatus status;
    if (fileCount == 0 || operations().statFile(indexFile.fd(), &status) < 0)
      return NodeLookupStatus::indexUnreadable;

    unsigned char record[kRecordSize];
    switch (findRecord(index, locateTable(index, fileCount, status.size), key, record)) {
      case Search::found:
        break;
      case Search::absent:
        return NodeLookupStatus::notListed;
      case Search::unreadable:
        return NodeLookupStatus::indexUnreadable;
    }
    unsigned fileNumber = record[8] & 0x0F;
    if (fileNumber == 0 || fileNumber > fileCount || !name.load(index, fileNumber))
      return NodeLookupStatus::nodelistUnreadable;
    lineOffset = readLe32(record + 9);
  }  // the index is closed before the text file is opened

  return deliverLine(name.get(), lineOffset, line, maxLineLength);
}

}  // namespace kelpanto::nodelist
