// kelnodec's compiler on arbitrary nodelist text: every record of the index
// it builds leads to its own line. The record's offset starts a line before
// the text's end (or its Ctrl-Z), the lookup of the record's address delivers
// exactly that line, and the line's number field is the part of the address
// its keyword gives: the zone of a Zone line, the net of a Region or Host
// line, the node of a node line, the point of a Point line (a node line
// below a Boss line is a point too).
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "msgbase/ftn_address.h"
#include "nodelist/node_lookup.h"
#include "nodelist/nodelist_compiler.h"

namespace {

using kelpanto::fuzz::check;

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

unsigned le16(const std::string& b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace nodelist = kelpanto::nodelist;
  kelpanto::fuzz::enterScratchFolder();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<nodelist::ListedLine> lines;
  std::vector<std::string> messages;
  nodelist::CompileSummary summary;
  nodelist::parseNodelist(text, "n", 1, &lines, &messages, &summary);
  std::string index = nodelist::buildIndex({"n"}, lines, &messages, &summary);
  kelpanto::fuzz::writeWhole("n", text);
  kelpanto::fuzz::writeWhole("index", index);

  const std::size_t end = text.find('\x1A') == std::string::npos ? text.size() : text.find('\x1A');
  check(index.size() >= 8 + 2 + 2 + 4 && index.compare(0, 6, "KELNOD") == 0, "index header");
  std::size_t tableStart = 8 + 2 + le16(index, 8) + 4;
  check((index.size() - tableStart) % 13 == 0, "partial record");
  std::size_t records = (index.size() - tableStart) / 13;
  check(records == summary.records, "record count");

  for (std::size_t r = 0; r < records && r < 400; ++r) {
    std::size_t at = tableStart + 13 * r;
    unsigned zone = le16(index, at), net = le16(index, at + 2), node = le16(index, at + 4),
             point = le16(index, at + 6);
    if (r > 0) {  // sorted, one record per address
      std::size_t prev = at - 13;
      bool below = false;
      for (int f = 0; f < 4; ++f) {
        unsigned a = le16(index, prev + 2 * f), b = le16(index, at + 2 * f);
        if (a != b) {
          below = a < b;
          break;
        }
      }
      check(below, "records out of order");
    }
    check((static_cast<unsigned char>(index[at + 8]) & 0x0F) == 1, "file slot");
    std::uint32_t offset = 0;
    for (int k = 3; k >= 0; --k)
      offset = offset << 8 | static_cast<unsigned char>(index[at + 9 + k]);
    check(offset < end && (offset == 0 || text[offset - 1] == '\n'), "offset not a line start");

    std::size_t lineEnd = text.find('\n', offset);
    std::string raw = text.substr(
        offset, (lineEnd == std::string::npos ? end : std::min(lineEnd + 1, end)) - offset);
    std::string expected;
    for (char c : raw)
      if (c != '\r' && expected.size() < 599) expected += c;
    // The line arrives as a C string: a NUL in it ends it there.
    expected = expected.substr(0, expected.find('\0'));
    if (expected.empty()) continue;  // a line that begins with a NUL cannot be delivered

    kelpanto::msgbase::FtnAddress key(
        static_cast<std::uint16_t>(zone), static_cast<std::uint16_t>(net),
        static_cast<std::uint16_t>(node), static_cast<std::uint16_t>(point));
    char line[600];
    check(
        nodelist::nodeLookup("index", key, line, sizeof line) == nodelist::NodeLookupStatus::found,
        "record not found", expected);
    check(expected == line, "record leads elsewhere", expected);

    // The keyword and number fields of the line against the address.
    std::string body = expected.substr(0, expected.find_first_of("\r\n"));
    std::size_t comma = body.find(',');
    check(comma != std::string::npos, "line without a number", body);
    std::string keyword = lower(body.substr(0, comma));
    std::string numberText = body.substr(comma + 1, body.find(',', comma + 1) - comma - 1);
    check(!numberText.empty() && numberText.size() <= 5 &&
              numberText.find_first_not_of("0123456789") == std::string::npos,
          "number field", body);
    unsigned number = static_cast<unsigned>(std::stoul(numberText));
    bool fits;
    if (keyword == "zone")
      fits = zone == number && net == number && node == 0 && point == 0;
    else if (keyword == "region" || keyword == "host")
      fits = net == number && node == 0 && point == 0;
    else if (keyword == "hub")
      fits = node == number && point == 0;
    else if (keyword == "point")
      fits = point == number;
    else if (keyword.empty() || keyword == "pvt" || keyword == "hold" || keyword == "down")
      fits = (node == number && point == 0) || point == number;
    else
      fits = false;
    check(fits, "line does not give its record's address", body);
  }
  return 0;
}
