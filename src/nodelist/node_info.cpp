#include "nodelist/node_info.h"

#include <cstring>

#include "msgbase/ftn_address.h"
#include "nodelist/node_line.h"
#include "nodelist/node_lookup.h"

namespace kelpanto::nodelist {

namespace {

// The line is split the way a separator-skipping tokenizer (strtok) splits
// it: runs of separators are skipped, so an empty field yields no token, and
// the separator that ends a token is used up with it. The first four tokens
// end only at a comma (so a line that ends right after the sysop's name
// leaves its LF in that name); the rest end at a comma or an LF.

// The next comma-ended token from p on; false when only commas are left.
bool takeField(const char*& p, const char* end, std::string_view* token) {
  while (p < end && *p == ',') ++p;
  if (p == end) return false;
  const char* stop =
      static_cast<const char*>(std::memchr(p, ',', static_cast<std::size_t>(end - p)));
  if (stop == nullptr) stop = end;
  *token = std::string_view(p, static_cast<std::size_t>(stop - p));
  p = stop == end ? end : stop + 1;
  return true;
}

// The flags among the remaining tokens. Only a token of two characters can
// be one, and an empty token (two separators in a row) is none, so one pass
// that measures the distance between separators finds them all.
void findFlags(const char* p, const char* end, NodeInfo* info) {
  auto check = [info](const char* token) {
    if (token[0] == 'C' && token[1] == 'M') info->cm = true;
    if (token[0] == 'L' && token[1] == 'O') info->lo = true;
    if (token[0] == 'M' && token[1] == 'O') info->mo = true;
  };
  const char* start = p;
  for (; p < end; ++p) {
    if (*p == ',' || *p == '\n') {
      if (p - start == 2) check(start);
      start = p + 1;
    }
  }
  if (end - start == 2) check(start);
}

}  // namespace

NodeInfoStatus splitNodeLine(std::string_view text, NodeInfo* info) {
  if (text.size() >= kLineBufferSize) return NodeInfoStatus::error;
  const void* comma = std::memchr(text.data(), ',', text.size());
  if (comma == nullptr) return NodeInfoStatus::error;
  const char* p = static_cast<const char*>(comma) + 1;
  const char* end = text.data() + text.size();
  std::string_view number, name, location, sysop;
  if (!takeField(p, end, &number) || !takeField(p, end, &name) || !takeField(p, end, &location) ||
      !takeField(p, end, &sysop))
    return NodeInfoStatus::error;
  info->cm = info->lo = info->mo = false;
  findFlags(p, end, info);

  // The line first (unless it is there already), then the three names with
  // blanks behind it.
  char* out = info->storage;
  if (text.data() != out) std::memmove(out, text.data(), text.size());
  info->line = std::string_view(out, text.size());
  out += kLineBufferSize;
  info->name = underscoresToBlanks(name, out);
  info->location = underscoresToBlanks(location, out);
  info->sysop = underscoresToBlanks(sysop, out);
  return NodeInfoStatus::ok;
}

NodeInfoStatus nodeInfo(const char* indexPath, const char* addressText, NodeInfo* info) {
  msgbase::FtnAddress address;
  // Read whole: a mistyped address must not answer for another node.
  if (address.parseWhole(addressText) != msgbase::FtnAddress::Reading::ok)
    return NodeInfoStatus::invalid;
  if (indexPath == nullptr) return NodeInfoStatus::error;

  // The line goes straight to where it is kept; the texts info shows are
  // only set on success, so a failed call changes none of them.
  char* line = info->storage;
  switch (nodeLookup(indexPath, address, line, kLineBufferSize)) {
    case NodeLookupStatus::found:
      break;
    case NodeLookupStatus::notListed:
      return NodeInfoStatus::unlisted;
    default:
      return NodeInfoStatus::error;
  }
  return splitNodeLine(std::string_view(line), info);
}

}  // namespace kelpanto::nodelist
