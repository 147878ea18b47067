// The weekly update: the nodediffs beside the newest whole nodelist
// (NODEDIFF.346, zipped NODEDIFF.Z46) applied to it week by week, each new
// list written beside the old ones, so that the newest good list can be
// compiled. The old lists stay; a week that is missing or refused stops
// the chain there.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "nodelist/nodelist_header.h"

namespace kelpanto::kelnodec {

struct DiffChain {
  std::string newestList;            // the list to compile: the one given, or the last one made
  std::vector<std::string> applied;  // one note per week applied
  // Why the chain stopped before the last pending diff; empty when it did not.
  std::string warning;
  bool pending = false;  // diffs newer than the given list lay beside it
  // Diffs were waiting and not one week could be applied: nothing good was
  // made, and the old index is worth more than a recompiled old list.
  bool madeNothing() const { return pending && applied.empty(); }
};

// The stem of the diffs that belong to a list's stem: NODELIST has
// NODEDIFF (the letter case kept); a stem not ending in LIST has none.
std::optional<std::string> diffStemFor(const std::string& listStem);

// Applies the diffs lying beside listPath to it, from the week after its
// date (the first line's, else the day number of its name) on, the new year
// wrapping as the calendar does: day 3 follows day 361 of a year of 365
// days. Each new list is named listPath's stem and its day (NODELIST.346)
// and written through platform::writeNewFile, never through a link.
DiffChain applyWeeklyDiffs(const std::string& listPath);

// A list beside listPath of its stem, newer than it, in an archive of a
// kind that cannot be read here (NODELIST.J52, an ARJ archive): the message
// that names the kind and the Debian package that unpacks it.
std::optional<std::string> newerUnreadableArchive(const std::string& listPath);
// The same for a base name beside which no list can be read at all.
std::optional<std::string> unreadableArchiveBeside(const std::string& base);

}  // namespace kelpanto::kelnodec
