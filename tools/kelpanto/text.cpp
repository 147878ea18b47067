// kelpanto crc32 and match: the text utilities.
#include <cstdio>
#include <string>

#include "command.h"
#include "kelpanto.h"
#include "standard_input.h"
#include "text/wildcard.h"

namespace kelpanto::cli {

namespace {

constexpr char kCrc32Description[] =
    "Prints the CRC-32 of each TEXT, one line each, as RxKelCRC32 answers it:\n"
    "eight upper-case hexadecimal digits of the raw register (started at\n"
    "FFFFFFFF, not complemented at the end: \"abc\" gives CADBBE3D). Without\n"
    "TEXT each line of standard input is taken, without its line end (LF or\n"
    "CR LF). As for RxKelCRC32 and KELCRC32, a text ends at its first NUL byte:\n"
    "the bytes after a NUL up to the line end do not count. A line longer than\n"
    "64 MiB is refused with its number, and the input is not read further.\n";

// The longest line of standard input taken; an input without line ends
// (/dev/zero) must not fill the memory.
constexpr std::size_t kMaxCrcLine = 64 * 1024 * 1024;

// Eight digits and the closing NUL fill hex exactly. c_str() passes no length, so "ab\0cd" gives
// the same answer as "ab".
std::string crcText(const std::string& text) {
  char hex[9];
  std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(KELCRC32(text.c_str())));
  return hex;
}

// With a TEXT given, even an empty one, standard input is not read. Otherwise each line is
// answered before the next is read, so the results of earlier lines are already out when a later
// line fails.
int runCrc32(const Command& command, Arguments& arguments) {
  if (!arguments.operands.empty()) {
    for (const std::string& text : arguments.operands) printLine(crcText(text));
    return kDone;
  }
  InputReader input;
  std::string line;
  // Serves both the reader's own limit and the check after the CR is removed. input is captured by
  // reference, so the line number is the one at the moment of the call.
  auto tooLong = [&] {
    return fail(command, "standard input, line " + std::to_string(input.lineNumber()),
                "longer than 64 MiB; the input was not read further");
  };
  for (;;) {
    // The CR of a CR LF line end is no part of the line: one byte more is
    // read for it.
    switch (input.next(&line, kMaxCrcLine + 1)) {
      case InputReader::Line::got:
        // At most one CR goes: a line ending in two keeps the first, and it counts in the CRC.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // 67108865 bytes without a CR pass the reader's limit but are one too many here; 67108864
        // bytes plus a CR are taken.
        if (line.size() > kMaxCrcLine) return tooLong();
        printLine(crcText(line));
        continue;
      case InputReader::Line::end:
        return kDone;
      case InputReader::Line::tooLong:
        return tooLong();
      case InputReader::Line::failed:
        return fail(command, "standard input", "cannot be read: " + reasonFor(input.error()));
    }
  }
}

// runMatch asks for these options by their long names, so a name changed here must change there
// too.
constexpr Option kMatchOptions[] = {
    {"question-mark", 'q', nullptr, "? stands for exactly one character (RxKelWildCardQ)"},
    {"ignore-case", 'i', nullptr, "a to z match A to Z (RxKelWildCardI)"},
};

constexpr char kMatchDescription[] =
    "Matches STRING against PATTERN, where * stands for any run of characters,\n"
    "and prints YES or NO as RxKelWildCard answers (RxKelWildCardQ, ...I and\n"
    "...QI with the options). The pattern is walked once, left to right: the\n"
    "text after a * is matched at its first occurrence, so \"*.txt\" does not\n"
    "match \"a.txt.txt\".\n";

constexpr char kMatchExitStatus[] =
    "Exit status: 0 YES, 1 NO (as grep has it), 2 wrong usage or out of memory.\n";

int runMatch(const Command& command, Arguments& arguments) {
  if (arguments.operands.size() != 2)
    return usageError(command, "two arguments are needed: PATTERN STRING");
  // Filled by position, question mark first; two swapped bools would still compile.
  text::WildcardRules rules{arguments.has("question-mark"), arguments.has("ignore-case")};
  text::WildcardStatus result =
      text::wildcardMatch(arguments.operands[0].c_str(), arguments.operands[1].c_str(), rules);
  if (result == text::WildcardStatus::noMemory) {
    // 1 is NO here, so a failure answers as grep's errors do.
    complain(command, "out of memory");
    return kUsage;
  }
  // Whatever is not a match counts as NO from here on, so another failure status would need its
  // own test above, as noMemory has.
  bool matched = result == text::WildcardStatus::match;
  printLine(matched ? "YES" : "NO");
  return matched ? kDone : kFailed;
}

}  // namespace

const Command kCrc32Command = {"crc32",  "[TEXT]...", "CRC-32 of strings", kCrc32Description, {},
                               runCrc32, nullptr};
// Carries its own exit status text because 1 means NO here; kCrc32Command has nullptr in that
// place.
const Command kMatchCommand = {"match",
                               "[-q] [-i] PATTERN STRING",
                               "wildcard matching",
                               kMatchDescription,
                               kMatchOptions,
                               runMatch,
                               kMatchExitStatus};

}  // namespace kelpanto::cli
