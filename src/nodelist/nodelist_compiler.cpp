#include "nodelist/nodelist_compiler.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

#include "msgbase/decimal_scan.h"
#include "msgbase/ftn_address.h"
#include "nodelist/index_format.h"
#include "nodelist/nodelist_header.h"
#include "platform/file_handle.h"
#include "platform/platform.h"
#include "platform/whole_file.h"
#include "text/ascii.h"

namespace kelpanto::nodelist {

namespace {

constexpr std::size_t kMaxLineLength = 1024;
constexpr std::size_t kMinNodeFields = 7;

// The CRC-16 tables for eight bytes a step: table k holds the CRC of a byte
// followed by k zero bytes, so that eight lookups take eight bytes at once
// where the one table takes one (a nodelist of 3 MB: 45 million instructions
// against 8). Table 0 is the classic byte table.
using CrcTables = std::array<std::array<std::uint16_t, 256>, 8>;

constexpr CrcTables makeCrcTables() {
  CrcTables tables{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned crc = i << 8;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
    tables[0][i] = static_cast<std::uint16_t>(crc);
  }
  for (std::size_t k = 1; k < tables.size(); ++k)
    for (unsigned i = 0; i < 256; ++i) {
      unsigned before = tables[k - 1][i];
      tables[k][i] = static_cast<std::uint16_t>((before << 8) ^ tables[0][before >> 8]);
    }
  return tables;
}
constexpr CrcTables kCrcTables = makeCrcTables();

// Continues a CRC over more bytes (no Ctrl-Z rule here).
unsigned nodelistCrc16Update(unsigned crc, std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* end = p + bytes.size();
  const CrcTables& t = kCrcTables;
  for (; end - p >= 8; p += 8) {
    crc = t[7][(crc >> 8) ^ p[0]] ^ t[6][(crc & 0xFF) ^ p[1]] ^ t[5][p[2]] ^ t[4][p[3]] ^
          t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
  }
  for (; p < end; ++p) crc = ((crc << 8) ^ t[0][(crc >> 8) ^ *p]) & 0xFFFF;
  return crc;
}

enum class LineKind { node, zone, region, host, hub, pvt, hold, down, point, boss, unknown };

LineKind kindOf(std::string_view keyword) {
  static constexpr std::pair<const char*, LineKind> kKinds[] = {
      {"", LineKind::node},     {"zone", LineKind::zone}, {"region", LineKind::region},
      {"host", LineKind::host}, {"hub", LineKind::hub},   {"pvt", LineKind::pvt},
      {"hold", LineKind::hold}, {"down", LineKind::down}, {"point", LineKind::point},
      {"boss", LineKind::boss}};
  for (const auto& [name, kind] : kKinds)
    if (text::equalIgnoringAsciiCase(keyword, name)) return kind;
  return LineKind::unknown;
}

std::optional<std::uint16_t> readNumber(std::string_view text) {
  // Five digits at most, leading zeros included, as a list has always been read.
  std::int32_t value = text.size() > 5 ? -1 : msgbase::valueOfDigitRun(text);
  if (value < 0 || value > 0xFFFF) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

bool isBoundary(LineKind kind) {
  return kind == LineKind::zone || kind == LineKind::region || kind == LineKind::host ||
         kind == LineKind::hub;
}

// What the lines above tell about the address of the next one.
class ListContext {
 public:
  // After "Boss,z:n/f" the lines that follow are that node's points, up to
  // the next Zone, Region, Host or Hub line.
  void enterBoss(const msgbase::FtnAddress& boss) { boss_ = {boss.zone, boss.net, boss.node}; }

  // The full address of a line of this kind and number; null, or the reason
  // the line has none.
  const char* place(LineKind kind, std::uint16_t number, msgbase::FtnAddress* address) {
    if (boss_ && !isBoundary(kind)) {
      *address = {boss_->zone, boss_->net, boss_->node, number};
      return nullptr;
    }
    if (kind == LineKind::point) {
      if (!node_) return "Point line without a node line above it";
      *address = {node_->zone, node_->net, node_->node, number};
      return nullptr;
    }
    boss_.reset();
    if (kind == LineKind::zone) {
      if (number == 0) return "zone 0";
      zone_ = net_ = number;
      *address = {number, number, 0};
    } else if (!zone_) {
      return "no Zone line before this line, so its zone is unknown";
    } else if (kind == LineKind::region || kind == LineKind::host) {
      net_ = number;
      *address = {*zone_, number, 0};
    } else {
      *address = {*zone_, net_, number};
    }
    node_ = *address;
    return nullptr;
  }

 private:
  std::optional<std::uint16_t> zone_;
  std::uint16_t net_ = 0;
  std::optional<msgbase::FtnAddress> node_;  // the node line above, for "Point" lines
  std::optional<msgbase::FtnAddress> boss_;
};

// What the parser needs of a line's comma-separated fields: the first two
// and how many there are, counted only as far as the warning about short
// lines needs. An empty line is one empty field. Nothing is allocated: a
// nodelist has tens of thousands of lines.
struct LineFields {
  std::string_view keyword;
  std::string_view number;
  std::size_t count = 0;  // at most kMinNodeFields
};

LineFields splitFields(std::string_view line) {
  LineFields fields;
  const char* p = line.data();
  const char* end = p + line.size();
  for (;;) {
    const char* comma =
        static_cast<const char*>(std::memchr(p, ',', static_cast<std::size_t>(end - p)));
    const char* stop = comma != nullptr ? comma : end;
    std::string_view field(p, static_cast<std::size_t>(stop - p));
    if (fields.count == 0) fields.keyword = field;
    if (fields.count == 1) fields.number = field;
    ++fields.count;
    if (comma == nullptr || fields.count == kMinNodeFields) return fields;
    p = comma + 1;
  }
}

// One nodelist's lines into ListedLine values, with the diagnostics.
class ListParser {
 public:
  ListParser(const std::string& name, unsigned fileNumber, std::vector<ListedLine>* lines,
             std::vector<std::string>* messages, CompileSummary* summary)
      : name_(name),
        fileNumber_(fileNumber),
        lines_(lines),
        messages_(messages),
        summary_(summary) {}

  // A distribution nodelist's first line ends in the CRC of the rest, which
  // is known only at the end: a mismatch is reported where the first line's
  // messages begin (messageAt), before those of the lines below it.
  void checkCrc(std::uint16_t claimed, std::uint16_t actual, std::size_t messageAt) {
    if (actual == claimed) return;
    messages_->insert(messages_->begin() + static_cast<std::ptrdiff_t>(messageAt),
                      name_ + ":1: warning: CRC mismatch: the first line says " +
                          std::to_string(claimed) + ", the file's CRC-16 is " +
                          std::to_string(actual));
    ++summary_->warnings;
  }

  void parseLine(std::string_view line, std::uint32_t lineNumber, std::size_t offset) {
    if (line.empty() || line[0] == ';') return;
    if (line.size() > kMaxLineLength) {
      skip(lineNumber, "longer than " + std::to_string(kMaxLineLength) + " characters");
      return;
    }
    LineFields fields = splitFields(line);
    LineKind kind = kindOf(fields.keyword);
    if (kind == LineKind::unknown) {
      skip(lineNumber, "unknown keyword \"" + std::string(fields.keyword) + "\"");
      return;
    }
    if (fields.count < 2) {
      skip(lineNumber, "no node number");
      return;
    }
    if (kind == LineKind::boss) {
      msgbase::FtnAddress boss;
      boss.parse(std::string(fields.number).c_str());
      if (boss.zone == 0)
        skip(lineNumber, "Boss line without a zone:net/node address");
      else
        context_.enterBoss(boss);
      bossSeen_ = true;
      return;
    }
    std::optional<std::uint16_t> number = readNumber(fields.number);
    if (!number) {
      skip(lineNumber, "node number \"" + std::string(fields.number) + "\" is not 0 to 65535");
      return;
    }
    ListedLine listed;
    listed.fileNumber = fileNumber_;
    listed.offset = static_cast<std::uint32_t>(offset);
    listed.lineNumber = lineNumber;
    if (const char* why = context_.place(kind, *number, &listed.address)) {
      skip(lineNumber, why);
      return;
    }
    if (fields.count < kMinNodeFields)
      warn(lineNumber, "only " + std::to_string(fields.count) +
                           " fields; indexed, but queries may find fields missing");
    if (listed.address.point == 0) ++nodeLines_;
    lines_->push_back(listed);
  }

  // A nodelist lists nodes; a point list names its bosses (Boss lines) and
  // may, some week, list no point under them.
  bool isPointList() const { return bossSeen_; }
  std::size_t nodeLines() const { return nodeLines_; }

 private:
  void report(std::uint32_t lineNumber, const std::string& what) {
    messages_->push_back(name_ + ":" + std::to_string(lineNumber) + ": " + what);
  }
  void warn(std::uint32_t lineNumber, const std::string& what) {
    report(lineNumber, "warning: " + what);
    ++summary_->warnings;
  }
  void skip(std::uint32_t lineNumber, const std::string& why) {
    report(lineNumber, "bad line skipped: " + why);
    ++summary_->skippedLines;
  }

  const std::string& name_;
  unsigned fileNumber_;
  std::vector<ListedLine>* lines_;
  std::vector<std::string>* messages_;
  CompileSummary* summary_;
  ListContext context_;
  std::size_t nodeLines_ = 0;
  bool bossSeen_ = false;
};

// A nodelist's bytes as they come, piece by piece: each line goes to the
// parser as soon as it is whole, so the text is never held whole (for a 3 MB
// nodelist that would be most of the compiler's memory). The CRC of what
// follows the first line is taken on the way. A Ctrl-Z ends the text.
class NodelistFeed {
 public:
  NodelistFeed(const std::string& name, unsigned fileNumber, std::vector<ListedLine>* lines,
               std::vector<std::string>* messages, CompileSummary* summary)
      : parser_(name, fileNumber, lines, messages, summary), messages_(messages) {}

  void feed(std::string_view bytes) {
    if (ended_) return;
    if (std::size_t end = bytes.find('\x1A'); end != std::string_view::npos) {
      bytes = bytes.substr(0, end);
      ended_ = true;
    }
    while (!bytes.empty()) {
      const void* newline = std::memchr(bytes.data(), '\n', bytes.size());
      std::size_t take =
          newline != nullptr
              ? static_cast<std::size_t>(static_cast<const char*>(newline) - bytes.data()) + 1
              : bytes.size();
      std::string_view piece = bytes.substr(0, take);
      bytes.remove_prefix(take);
      if (lineNumber_ > 1) crc_ = nodelistCrc16Update(crc_, piece);
      if (newline == nullptr) {
        carry_.append(piece);  // the line goes on in the next piece
        continue;
      }
      if (carry_.empty()) {
        line(piece);
      } else {
        carry_.append(piece);
        line(carry_);
        carry_.clear();
      }
    }
  }

  // The end of the file: a last line without a line end, and the CRC.
  void finish() {
    if (!carry_.empty()) line(carry_);
    carry_.clear();
    if (claimed_) parser_.checkCrc(*claimed_, static_cast<std::uint16_t>(crc_), crcMessageAt_);
  }

  const ListParser& parser() const { return parser_; }

 private:
  void line(std::string_view raw) {
    std::string_view text = raw;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    if (lineNumber_ == 1) {
      claimed_ = readHeaderCrc(text);
      crcMessageAt_ = messages_->size();
    }
    parser_.parseLine(text, lineNumber_, offset_);
    offset_ += raw.size();
    ++lineNumber_;
  }

  ListParser parser_;
  std::vector<std::string>* messages_;
  std::string carry_;  // the start of a line the last piece cut
  std::uint32_t lineNumber_ = 1;
  std::size_t offset_ = 0;
  unsigned crc_ = 0;
  std::optional<std::uint16_t> claimed_;
  std::size_t crcMessageAt_ = 0;
  bool ended_ = false;
};

// Reads one nodelist file into the feed, a piece at a time.
bool readNodelist(const std::string& path, NodelistFeed* feed, std::vector<ListedLine>* lines,
                  std::string* error) {
  platform::FileHandle file(path.c_str(), platform::OpenMode::read);
  platform::FileStatus status;
  int rc = file.isOpen() ? platform::operations().statFile(file.fd(), &status) : file.fd();
  if (rc < 0) {
    *error = "cannot read " + path + ": " + std::strerror(-rc);
    return false;
  }
  // Line offsets are 32-bit: a larger file cannot be indexed.
  constexpr std::uint64_t kMaxSize = 0xFFFFFFFFull;
  auto tooLarge = [&] {
    *error = path + " is larger than 4 GiB, the most an index can point into";
    return false;
  };
  if (status.size > kMaxSize) return tooLarge();
  // Room for the records at once, from the size: nodelist lines are rarely
  // shorter than 60 bytes, and a table that must grow copies itself each time.
  lines->reserve(lines->size() + static_cast<std::size_t>(status.size / 60) + 64);
  constexpr std::size_t kPiece = 256 * 1024;
  std::unique_ptr<char[]> piece(new char[kPiece]);
  std::uint64_t done = 0;
  for (;;) {
    long n = platform::readSome(file.fd(), piece.get(), kPiece);
    if (n < 0) {
      *error = "cannot read " + path + ": " + std::strerror(static_cast<int>(-n));
      return false;
    }
    if (n == 0) break;
    done += static_cast<std::uint64_t>(n);
    if (done > kMaxSize) return tooLarge();
    feed->feed(std::string_view(piece.get(), static_cast<std::size_t>(n)));
  }
  feed->finish();
  return true;
}

// Whether the index the replace would write already holds these bytes: the
// same names, addresses and line offsets, so the same answers.
bool indexHolds(const std::string& indexPath, const std::string& bytes) {
  std::string target, ignored, old;
  if (platform::resolveLinksForWriting(indexPath, platform::LinkRule::followTrusted, &target,
                                       &ignored) < 0)
    return false;
  return platform::readWholeFile(target.c_str(), &old, bytes.size()) == 0 && old == bytes;
}

}  // namespace

std::uint16_t nodelistCrc16(std::string_view bytes) {
  if (std::size_t end = bytes.find('\x1A'); end != std::string_view::npos)
    bytes = bytes.substr(0, end);
  return static_cast<std::uint16_t>(nodelistCrc16Update(0, bytes));
}

void parseNodelist(std::string_view text, const std::string& name, unsigned fileNumber,
                   std::vector<ListedLine>* lines, std::vector<std::string>* messages,
                   CompileSummary* summary) {
  // Room for a record per line at once: growing the table step by step
  // would copy it again and again and hold two copies at each step.
  std::size_t lineCount = 1;
  for (const char* p = text.data();
       (p = static_cast<const char*>(std::memchr(
            p, '\n', text.size() - static_cast<std::size_t>(p - text.data())))) != nullptr;
       ++p)
    ++lineCount;
  lines->reserve(lines->size() + lineCount);
  NodelistFeed feed(name, fileNumber, lines, messages, summary);
  feed.feed(text);
  feed.finish();
}

std::string buildIndex(const std::vector<std::string>& names, std::vector<ListedLine> lines,
                       std::vector<std::string>* messages, CompileSummary* summary) {
  // Among equal addresses the one given first stays first: the lines were
  // collected file by file and line by line, so the file and line numbers
  // order them as given, and a sort on all three keys is the stable sort
  // without its buffer of a second table.
  std::sort(lines.begin(), lines.end(), [](const ListedLine& a, const ListedLine& b) {
    if (a.address != b.address) return a.address < b.address;
    if (a.fileNumber != b.fileNumber) return a.fileNumber < b.fileNumber;
    return a.lineNumber < b.lineNumber;
  });

  std::size_t size = kHeaderSize + lines.size() * kRecordSize;
  for (const std::string& name : names) size += 2 + name.size() + 1 + 4;
  std::string bytes;
  bytes.reserve(size);
  bytes.append(kIndexMagic, sizeof kIndexMagic);
  bytes.push_back(0);  // unused by readers; 0 leaves it free for later use
  bytes.push_back(static_cast<char>(names.size()));
  for (const std::string& name : names) {
    unsigned char length[2];
    writeLe16(length, static_cast<std::uint16_t>(name.size() + 1));
    bytes.append(reinterpret_cast<char*>(length), 2);
    bytes.append(name);
    bytes.push_back(0);
    bytes.append(4, '\0');  // the two words readers skip
  }

  const ListedLine* kept = nullptr;
  for (const ListedLine& line : lines) {
    if (kept != nullptr && kept->address == line.address) {
      messages->push_back(names[line.fileNumber - 1] + ":" + std::to_string(line.lineNumber) +
                          ": warning: duplicate address " +
                          std::string(line.address.text().view()) + ", first listed at " +
                          names[kept->fileNumber - 1] + ":" + std::to_string(kept->lineNumber) +
                          "; this line is not indexed");
      ++summary->duplicates;
      ++summary->warnings;
      continue;
    }
    kept = &line;
    unsigned char record[kRecordSize];
    writeLe16(record, line.address.zone);
    writeLe16(record + 2, line.address.net);
    writeLe16(record + 4, line.address.node);
    writeLe16(record + 6, line.address.point);
    record[8] = static_cast<unsigned char>(line.fileNumber);
    writeLe32(record + 9, line.offset);
    bytes.append(reinterpret_cast<char*>(record), sizeof record);
    ++summary->records;
  }
  return bytes;
}

CompileStatus compileNodelists(const std::string& indexPath,
                               const std::vector<std::string>& nodelists,
                               std::vector<std::string>* messages, CompileSummary* summary,
                               std::string* error, CompileOptions options) {
  *summary = CompileSummary{};
  if (nodelists.empty()) {
    *error = "no nodelist given";
    return CompileStatus::noFiles;
  }
  if (nodelists.size() > kMaxFiles) {
    *error = std::to_string(nodelists.size()) + " nodelists given; an index names at most " +
             std::to_string(kMaxFiles);
    return CompileStatus::tooManyFiles;
  }
  // The index is replaced where its links lead, so a link to a nodelist
  // names that nodelist too.
  std::string indexTarget;
  if (platform::resolveLinks(indexPath, &indexTarget) < 0) indexTarget = indexPath;
  for (const std::string& name : nodelists) {
    // Renaming the index into place would replace that nodelist.
    std::string nameTarget;
    if (platform::resolveLinks(name, &nameTarget) < 0) nameTarget = name;
    if (name == indexPath || nameTarget == indexTarget) {
      *error = "the index " + indexPath + " is also named as a nodelist";
      return CompileStatus::indexIsInput;
    }
    if (name.size() + 1 > kNameBufferSize) {
      *error = "the name " + name.substr(0, 40) + "... is longer than the " +
               std::to_string(kNameBufferSize - 1) + " characters readers of the index hold";
      return CompileStatus::nameTooLong;
    }
  }

  std::vector<ListedLine> lines;
  for (std::size_t i = 0; i < nodelists.size(); ++i) {
    std::size_t before = lines.size();
    NodelistFeed feed(nodelists[i], static_cast<unsigned>(i + 1), &lines, messages, summary);
    if (!readNodelist(nodelists[i], &feed, &lines, error)) return CompileStatus::unreadableInput;
    // A nodelist without a node (an error page or a cut download saved
    // under the list's name) would leave its zone out of the index, and
    // the point lists given with it would still make an index look whole:
    // the old index is worth more than that, whatever else is given.
    if (!feed.parser().isPointList() && feed.parser().nodeLines() == 0) {
      *error = nodelists[i] + ": no node line in it, so it is no nodelist (a damaged download?)";
      return CompileStatus::noNodeLines;
    }
    if (lines.size() == before) messages->push_back(nodelists[i] + ": no point line in it");
  }
  std::string bytes = buildIndex(nodelists, std::move(lines), messages, summary);
  if (options.keepSameIndex && indexHolds(indexPath, bytes)) {
    summary->unchanged = true;
    return CompileStatus::ok;
  }
  if (platform::replaceFile(indexPath, bytes, error) < 0) return CompileStatus::writeFailed;
  return CompileStatus::ok;
}

}  // namespace kelpanto::nodelist
