// Compiles FTS-0005 nodelists and point lists into the index that
// nodeLookup reads. Only the kelnodec tool calls this; no export of the
// library reaches it, so the library itself still only reads indexes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "msgbase/ftn_address.h"

namespace kelpanto::nodelist {

// One listed line: its full 4D address and where the line begins.
struct ListedLine {
  msgbase::FtnAddress address;
  unsigned fileNumber = 0;   // 1 to 15, the order the files were given in
  std::uint32_t offset = 0;  // raw bytes from the start of the file
  std::uint32_t lineNumber = 0;
};

struct CompileSummary {
  std::size_t records = 0;  // addresses written
  std::size_t skippedLines = 0;
  std::size_t duplicates = 0;
  std::size_t warnings = 0;
  bool unchanged = false;  // the index already held these bytes and was left as it is
};

struct CompileOptions {
  // An index that already holds exactly the bytes the lists give is left
  // as it is: a job that runs every hour then writes only when a list
  // changed, judged by what the index is made from rather than file times.
  bool keepSameIndex = false;
};

// Reads one nodelist's text (a trailing Ctrl-Z ends it; CR LF or LF line
// ends) and appends every line that has an address. Diagnostics, each
// "name:line: ...", go to messages; bad lines are reported and skipped.
void parseNodelist(std::string_view text, const std::string& name, unsigned fileNumber,
                   std::vector<ListedLine>* lines, std::vector<std::string>* messages,
                   CompileSummary* summary);

// The CRC-16 the first line of a distribution nodelist carries: polynomial
// 0x1021, started at 0, over every byte after the first line up to the end of
// the file or its Ctrl-Z.
std::uint16_t nodelistCrc16(std::string_view bytes);

// The index bytes: header, the names as given, records sorted by address
// with the first of several equal addresses kept (the others are reported).
std::string buildIndex(const std::vector<std::string>& names, std::vector<ListedLine> lines,
                       std::vector<std::string>* messages, CompileSummary* summary);

enum class CompileStatus {
  ok,
  noFiles,
  tooManyFiles,
  indexIsInput,
  nameTooLong,
  unreadableInput,
  noNodeLines,  // a file that is no point list holds no node line: not a nodelist
  writeFailed,
};

// Reads the nodelists, builds the index and puts it in place atomically: it
// is written to a new file beside the target and renamed over it, so a reader
// sees the old index or the new one, never a part. Every file must be a
// point list (one with a Boss line) or a nodelist with a node line in it:
// any other makes the whole compile fail (noNodeLines). On failure nothing
// is left behind and an existing index is untouched; error names the cause.
CompileStatus compileNodelists(const std::string& indexPath,
                               const std::vector<std::string>& nodelists,
                               std::vector<std::string>* messages, CompileSummary* summary,
                               std::string* error, CompileOptions options = {});

}  // namespace kelpanto::nodelist
