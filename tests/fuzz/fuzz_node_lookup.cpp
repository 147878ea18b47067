// The index reader on an arbitrary index and nodelist text, against the
// lookup written out once more over the bytes in memory: header check, the
// bounded binary search and the scan of at most six records, the file entry
// of the record, and one line read as a text stream (CR dropped, Ctrl-Z the
// end). Names in the index stay inside the scratch folder: "/" is read as
// "_", and the text is the file "n" there.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "msgbase/ftn_address.h"
#include "nodelist/node_lookup.h"

namespace {

using kelpanto::nodelist::NodeLookupStatus;

unsigned le16(const std::string& b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

struct Answer {
  NodeLookupStatus status;
  std::string line;
};

Answer reference(const std::string& index, const unsigned key[4], std::size_t maxLine) {
  if (index.size() < 8 || index.compare(0, 6, "KELNOD") != 0)
    return {NodeLookupStatus::indexUnreadable, {}};
  unsigned fileCount = static_cast<unsigned char>(index[7]);
  if (fileCount == 0 || fileCount > 15) return {NodeLookupStatus::indexUnreadable, {}};
  std::uint64_t tableStart = 8;
  for (unsigned e = 0; e < fileCount && tableStart < index.size(); ++e) {
    if (tableStart + 2 > index.size()) {
      tableStart = index.size();
      break;
    }
    tableStart += 2 + le16(index, tableStart) + 4;
  }
  std::uint64_t count = tableStart < index.size() ? (index.size() - tableStart) / 13 : 0;
  auto compare = [&](std::uint64_t i) {
    for (int f = 0; f < 4; ++f) {
      unsigned v = le16(index, tableStart + 13 * i + 2 * f);
      if (v != key[f]) return v < key[f] ? -1 : 1;
    }
    return 0;
  };
  std::uint64_t low = 0, high = count, hit = count;
  while (hit == count && high - low > 5) {
    std::uint64_t mid = (low + high) / 2;
    int c = compare(mid);
    if (c == 0)
      hit = mid;
    else if (c < 0)
      low = mid;
    else
      high = mid;
  }
  for (std::uint64_t i = low; hit == count && i <= high; ++i)
    if (i < count && compare(i) == 0) hit = i;
  if (hit == count) return {NodeLookupStatus::notListed, {}};

  std::size_t record = tableStart + 13 * hit;
  unsigned fileNumber = static_cast<unsigned char>(index[record + 8]) & 0x0F;
  if (fileNumber == 0 || fileNumber > fileCount) return {NodeLookupStatus::nodelistUnreadable, {}};
  std::uint32_t offset = 0;
  for (int k = 3; k >= 0; --k)
    offset = offset << 8 | static_cast<unsigned char>(index[record + 9 + k]);
  std::size_t at = 8;
  std::string name;
  for (unsigned e = 1; e <= fileNumber; ++e) {
    if (at + 2 > index.size()) return {NodeLookupStatus::nodelistUnreadable, {}};
    std::size_t length = le16(index, at);
    if (e == fileNumber) {
      if (at + 2 + length > index.size()) return {NodeLookupStatus::nodelistUnreadable, {}};
      name = index.substr(at + 2, length);
      name = name.substr(0, name.find('\0'));
    }
    at += 2 + length + 4;
  }
  if (maxLine < 2 || name.empty() || !kelpanto::fuzz::exists(name))
    return {NodeLookupStatus::nodelistUnreadable, {}};
  std::string text = kelpanto::fuzz::readWhole(name);
  std::string line;
  for (std::size_t i = offset; i < text.size() && line.size() < maxLine - 1; ++i) {
    char c = text[i];
    if (c == '\x1A') break;
    if (c == '\r') continue;
    line += c;
    if (c == '\n') break;
  }
  if (line.empty()) return {NodeLookupStatus::nodelistUnreadable, {}};
  return {NodeLookupStatus::found, line};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using kelpanto::fuzz::check;
  kelpanto::fuzz::enterScratchFolder();
  FuzzedDataProvider input(data, size);
  unsigned key[4];
  for (unsigned& k : key) k = input.ConsumeIntegralInRange<unsigned>(0, 65535);
  std::size_t maxLine = input.ConsumeIntegralInRange<std::size_t>(0, 700);
  std::string index = input.ConsumeRandomLengthString(1 << 16);
  std::string text = input.ConsumeRemainingBytesAsString();
  for (char& c : index)
    if (c == '/') c = '_';
  kelpanto::fuzz::writeWhole("index", index);
  kelpanto::fuzz::writeWhole("n", text);

  kelpanto::msgbase::FtnAddress address(
      static_cast<std::uint16_t>(key[0]), static_cast<std::uint16_t>(key[1]),
      static_cast<std::uint16_t>(key[2]), static_cast<std::uint16_t>(key[3]));
  std::string line(maxLine + 1, '\x7F');
  NodeLookupStatus got = kelpanto::nodelist::nodeLookup("index", address, line.data(), maxLine);
  Answer expected = reference(index, key, maxLine);
  // The entry names may also name "index" itself or a folder; both ways
  // read the same bytes, so they still agree.
  check(got == expected.status, "lookup status",
        std::to_string(static_cast<int>(got)) + " vs " +
            std::to_string(static_cast<int>(expected.status)));
  if (got == NodeLookupStatus::found) {
    check(line.size() > expected.line.size() &&
              line.compare(0, expected.line.size(), expected.line) == 0 &&
              line[expected.line.size()] == 0,
          "lookup line", expected.line);
  } else {
    check(line == std::string(maxLine + 1, '\x7F'), "line touched without a find");
  }
  return 0;
}
