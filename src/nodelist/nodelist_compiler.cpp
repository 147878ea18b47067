#include "nodelist/nodelist_compiler.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

#include "msgbase/ftn_address.h"
#include "nodelist/index_format.h"
#include "platform/whole_file.h"
#include "text/ascii.h"

namespace kelpanto::nodelist {

namespace {

constexpr std::size_t kMaxLineLength = 1024;
constexpr std::size_t kMinNodeFields = 7;

constexpr std::array<std::uint16_t, 256> makeCrcTable() {
  std::array<std::uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    unsigned crc = i << 8;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
    table[i] = static_cast<std::uint16_t>(crc);
  }
  return table;
}
constexpr std::array<std::uint16_t, 256> kCrcTable = makeCrcTable();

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
  if (text.empty() || text.size() > 5) return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > 0xFFFF) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

// The CRC the first line claims, from its tail ": NNNNN"; none when the line
// is not such a header.
std::optional<std::uint16_t> claimedCrc(std::string_view line) {
  if (line.empty() || line[0] != ';') return std::nullopt;
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  std::size_t digits = 0;
  while (digits < line.size() && line[line.size() - 1 - digits] >= '0' &&
         line[line.size() - 1 - digits] <= '9')
    ++digits;
  if (digits == 0 || digits > 5) return std::nullopt;
  std::string_view number = line.substr(line.size() - digits);
  std::string_view before = line.substr(0, line.size() - digits);
  while (!before.empty() && before.back() == ' ') before.remove_suffix(1);
  if (before.empty() || before.back() != ':') return std::nullopt;
  return readNumber(number);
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

// The comma-separated fields of a line; an empty line is one empty field.
std::vector<std::string_view> splitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t from = 0;;) {
    std::size_t comma = line.find(',', from);
    fields.push_back(line.substr(from, comma == std::string_view::npos ? line.npos : comma - from));
    if (comma == std::string_view::npos) return fields;
    from = comma + 1;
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

  // A distribution nodelist's first line ends in the CRC of the rest.
  void checkCrc(std::string_view firstLine, std::string_view rest) {
    std::optional<std::uint16_t> claimed = claimedCrc(firstLine);
    if (!claimed) return;
    std::uint16_t actual = nodelistCrc16(rest);
    if (actual == *claimed) return;
    warn(1, "CRC mismatch: the first line says " + std::to_string(*claimed) +
                ", the file's CRC-16 is " + std::to_string(actual));
  }

  void parseLine(std::string_view line, std::uint32_t lineNumber, std::size_t offset) {
    if (line.empty() || line[0] == ';') return;
    if (line.size() > kMaxLineLength) {
      skip(lineNumber, "longer than " + std::to_string(kMaxLineLength) + " characters");
      return;
    }
    std::vector<std::string_view> fields = splitFields(line);
    LineKind kind = kindOf(fields[0]);
    if (kind == LineKind::unknown) {
      skip(lineNumber, "unknown keyword \"" + std::string(fields[0]) + "\"");
      return;
    }
    if (fields.size() < 2) {
      skip(lineNumber, "no node number");
      return;
    }
    if (kind == LineKind::boss) {
      msgbase::FtnAddress boss;
      boss.parse(std::string(fields[1]).c_str());
      if (boss.zone == 0)
        skip(lineNumber, "Boss line without a zone:net/node address");
      else
        context_.enterBoss(boss);
      return;
    }
    std::optional<std::uint16_t> number = readNumber(fields[1]);
    if (!number) {
      skip(lineNumber, "node number \"" + std::string(fields[1]) + "\" is not 0 to 65535");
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
    if (fields.size() < kMinNodeFields)
      warn(lineNumber, "only " + std::to_string(fields.size()) +
                           " fields; indexed, but queries may find fields missing");
    lines_->push_back(listed);
  }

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
};

bool readNodelistText(const std::string& path, std::string* bytes, std::string* error) {
  // Line offsets are 32-bit: a larger file cannot be indexed.
  int rc = platform::readWholeFile(path.c_str(), bytes, 0xFFFFFFFFull);
  if (rc == -EFBIG) {
    *error = path + " is larger than 4 GiB, the most an index can point into";
    return false;
  }
  if (rc < 0) {
    *error = "cannot read " + path + ": " + std::strerror(-rc);
    return false;
  }
  return true;
}

}  // namespace

std::uint16_t nodelistCrc16(std::string_view bytes) {
  unsigned crc = 0;
  for (char c : bytes) {
    if (c == 0x1A) break;
    crc = ((crc << 8) ^ kCrcTable[((crc >> 8) ^ static_cast<unsigned char>(c)) & 0xFF]) & 0xFFFF;
  }
  return static_cast<std::uint16_t>(crc);
}

void parseNodelist(std::string_view text, const std::string& name, unsigned fileNumber,
                   std::vector<ListedLine>* lines, std::vector<std::string>* messages,
                   CompileSummary* summary) {
  if (std::size_t end = text.find('\x1A'); end != std::string_view::npos)
    text = text.substr(0, end);
  ListParser parser(name, fileNumber, lines, messages, summary);
  std::size_t start = 0;
  for (std::uint32_t lineNumber = 1; start < text.size(); ++lineNumber) {
    std::size_t newline = text.find('\n', start);
    std::size_t next = newline == std::string_view::npos ? text.size() : newline + 1;
    std::string_view line = text.substr(start, next - start);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (lineNumber == 1) parser.checkCrc(line, text.substr(next));
    parser.parseLine(line, lineNumber, start);
    start = next;
  }
}

std::string buildIndex(const std::vector<std::string>& names, std::vector<ListedLine> lines,
                       std::vector<std::string>* messages, CompileSummary* summary) {
  // Stable, so that among equal addresses the one given first stays first.
  std::stable_sort(lines.begin(), lines.end(),
                   [](const ListedLine& a, const ListedLine& b) { return a.address < b.address; });

  std::string bytes(kIndexMagic, sizeof kIndexMagic);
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
                               std::string* error) {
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
  std::string text;
  for (std::size_t i = 0; i < nodelists.size(); ++i) {
    if (!readNodelistText(nodelists[i], &text, error)) return CompileStatus::unreadableInput;
    std::size_t before = lines.size();
    parseNodelist(text, nodelists[i], static_cast<unsigned>(i + 1), &lines, messages, summary);
    if (lines.size() == before) messages->push_back(nodelists[i] + ": no node line in it");
  }
  // An index of nothing would answer every lookup with "not listed": the
  // old index is worth more than that.
  if (lines.empty()) {
    *error =
        "no node line was read from the nodelist" + std::string(nodelists.size() == 1 ? "" : "s");
    return CompileStatus::noNodeLines;
  }
  std::string bytes = buildIndex(nodelists, std::move(lines), messages, summary);
  if (platform::replaceFile(indexPath, bytes, error) < 0) return CompileStatus::writeFailed;
  return CompileStatus::ok;
}

}  // namespace kelpanto::nodelist
