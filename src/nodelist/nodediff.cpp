#include "nodelist/nodediff.h"

#include <cstring>

#include "nodelist/nodelist_compiler.h"

namespace kelpanto::nodelist {

namespace {

constexpr unsigned kMaxCount = 32767;

// The lines of a text, without their line ends, up to its end or its
// Ctrl-Z. A last line without a line end is a line; an empty text has none.
class Lines {
 public:
  explicit Lines(std::string_view text) : rest_(text.substr(0, text.find('\x1A'))) {}

  bool next(std::string_view* line) {
    if (rest_.empty()) return false;
    const void* newline = std::memchr(rest_.data(), '\n', rest_.size());
    std::size_t length =
        newline != nullptr
            ? static_cast<std::size_t>(static_cast<const char*>(newline) - rest_.data())
            : rest_.size();
    *line = rest_.substr(0, length);
    rest_.remove_prefix(newline != nullptr ? length + 1 : length);
    if (!line->empty() && line->back() == '\r') line->remove_suffix(1);
    ++number_;
    return true;
  }
  std::uint32_t number() const { return number_; }  // of the line last given
  std::size_t bytesLeft() const { return rest_.size(); }

 private:
  std::string_view rest_;
  std::uint32_t number_ = 0;
};

struct Command {
  char letter = 0;
  unsigned count = 0;
};

// "A12", "C3", "D1": the letter, then only digits. The reason when the line
// is none of them.
const char* readCommand(std::string_view line, Command* command) {
  if (line.empty()) return "an empty line where a command (An, Cn or Dn) belongs";
  char letter = line[0];
  if (letter != 'A' && letter != 'C' && letter != 'D') return "not a command (An, Cn or Dn)";
  std::string_view digits = line.substr(1);
  if (digits.empty()) return "a command without its count";
  unsigned value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return "not a command (An, Cn or Dn)";
    // Only whether it is above the limit matters: stop counting there.
    if (value <= kMaxCount) value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value == 0 || value > kMaxCount) return "a count that is not 1 to 32767";
  command->letter = letter;
  command->count = value;
  return nullptr;
}

std::string quoted(std::string_view line) {
  constexpr std::size_t kShown = 80;  // a header line is about 70
  std::string text(line.substr(0, kShown));
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  return "\"" + text + (line.size() > kShown ? "...\"" : "\"");
}

NodediffResult refuse(NodediffStatus status, std::uint32_t line, std::string reason) {
  NodediffResult result;
  result.status = status;
  result.line = line;
  result.reason = std::move(reason);
  return result;
}

void appendLine(std::string* text, std::string_view line) {
  text->append(line);
  text->append("\r\n");
}

}  // namespace

NodediffResult applyNodediff(std::string_view oldList, std::string_view diff) {
  Lines old(oldList);
  Lines commands(diff);
  std::string_view diffFirst;
  if (!commands.next(&diffFirst)) return refuse(NodediffStatus::emptyDiff, 0, "the diff is empty");
  std::string_view oldFirst;
  bool oldHasLines = old.next(&oldFirst);
  // A wrong week and a missing week look alike here: the diff was made
  // from another list than this one.
  if (!oldHasLines || oldFirst != diffFirst)
    return refuse(NodediffStatus::wrongWeek, 1,
                  "the diff is for another week: its first line " + quoted(diffFirst) +
                      " is not the list's first line " +
                      (oldHasLines ? quoted(oldFirst) : std::string("(the list is empty)")));
  // The old list's first line is read again as its line 1 by the commands.
  old = Lines(oldList);

  std::string text;
  text.reserve(oldList.size() + diff.size() + 64);
  std::size_t firstLineEnd = std::string::npos;
  std::uint32_t firstLineSource = 0;
  std::string_view line;
  while (commands.next(&line)) {
    std::uint32_t at = commands.number();
    Command command;
    if (const char* why = readCommand(line, &command))
      return refuse(NodediffStatus::badCommand, at, std::string(why) + ": " + quoted(line));
    for (unsigned i = 0; i < command.count; ++i) {
      if (command.letter == 'A') {
        std::string_view added;
        if (!commands.next(&added))
          return refuse(NodediffStatus::pastDiff, at,
                        "A" + std::to_string(command.count) + " adds more lines than the " +
                            std::to_string(i) + " the diff still holds");
        if (firstLineEnd == std::string::npos) firstLineSource = commands.number();
        appendLine(&text, added);
      } else {
        std::string_view kept;
        if (!old.next(&kept))
          return refuse(NodediffStatus::pastOldList, at,
                        std::string(1, command.letter) + std::to_string(command.count) +
                            " goes past the end of the list, which has " +
                            std::to_string(old.number()) + " lines");
        if (command.letter == 'D') continue;
        if (firstLineEnd == std::string::npos) firstLineSource = at;
        appendLine(&text, kept);
      }
      if (firstLineEnd == std::string::npos) firstLineEnd = text.size();
    }
  }

  if (firstLineEnd == std::string::npos)
    return refuse(NodediffStatus::noCrc, 0, "the diff makes an empty list");
  NodediffResult result;
  std::string_view newFirst = std::string_view(text).substr(0, firstLineEnd - 2);
  result.claimedCrc = readHeaderCrc(newFirst);
  result.date = readHeaderDate(newFirst);
  result.crc = nodelistCrc16(std::string_view(text).substr(firstLineEnd));
  // Where the first line came from: an added line by its own place in the
  // diff, a copied one by the C that copied it.
  result.line = firstLineSource;
  if (!result.claimedCrc) {
    result.status = NodediffStatus::noCrc;
    result.reason = "the new list's first line " + quoted(newFirst) +
                    " carries no CRC (\": NNNNN\" at its end)";
    return result;
  }
  if (*result.claimedCrc != result.crc) {
    result.status = NodediffStatus::crcMismatch;
    result.reason = "the new list is damaged: its first line says CRC " +
                    std::to_string(*result.claimedCrc) + ", its text has " +
                    std::to_string(result.crc);
    return result;
  }
  text.push_back('\x1A');
  result.status = NodediffStatus::applied;
  result.line = 0;
  result.text = std::move(text);
  return result;
}

}  // namespace kelpanto::nodelist
