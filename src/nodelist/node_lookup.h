// Finds one node's line through the compiled nodelist index. Both nodelist
// REXX functions answer from this one lookup.
#pragma once

#include <cstddef>

#include "msgbase/ftn_address.h"

namespace kelpanto::nodelist {

enum class NodeLookupStatus {
  found,
  indexUnreadable,     // path absent, index not openable, header rejected
  notListed,           // no record has the key's address
  nodelistUnreadable,  // file number out of range, text file not openable, no line there
};

// Looks key up in the index at indexPath and, when found, puts the node's
// line into line (maxLineLength bytes): the characters from the record's
// offset up to and including the first LF, at most maxLineLength - 1 of them,
// zero-terminated. The text file is read as a text file: CR is dropped and
// Ctrl-Z ends the file. Every call opens and closes its own files; nothing is
// kept between calls. line is left alone unless the status is found.
NodeLookupStatus nodeLookup(const char* indexPath, const msgbase::FtnAddress& key, char* line,
                            std::size_t maxLineLength);

}  // namespace kelpanto::nodelist
