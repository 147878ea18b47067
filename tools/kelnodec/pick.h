// Finding the newest nodelist for a base name: "/fido/NODELIST" stands for
// the newest of /fido/NODELIST.045, NODELIST.052, NODELIST.Z59 ...
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "nodelist/nodelist_header.h"

namespace kelpanto::kelnodec {

// What the first line of a distribution nodelist says of its date.
using nodelist::HeaderDate;
using nodelist::readHeaderDate;

// The day number an extension stands for: "045" gives 45; an archive's
// "Z45" gives 45 as well (its hundreds are not known from the name).
std::optional<int> extensionDayNumber(std::string_view extension);

// Seen from day `from`, how many days on `to` lies, going round a year of
// yearLength days.
int daysAhead(int from, int to, int yearLength);

// The first 512 bytes of a plain file, enough for its first line; empty
// when it cannot be read.
std::string readHead(const std::string& path);

// The first line of bytes, without its line end.
std::string_view firstLineOf(std::string_view bytes);

// The names STEM.NNN and STEM.XNN in folder (the stem in any letter case),
// sorted. 0, or -errno when the folder cannot be listed.
int dayNamedFiles(const std::string& folder, const std::string& stem,
                  std::vector<std::string>* names);

struct Candidate {
  std::string path;
  bool zipped = false;
  std::optional<HeaderDate> header;  // from the nodelist's first line
  int dayNumber = 0;                 // the header's, else the extension's
};

// The newest candidate: by year and day number when every candidate's first
// line gives both, else by day number alone, read around the new year (day 3
// follows day 360: the newest is the one after the widest gap between the
// numbers). A plain text wins a tie with an archive of the same day.
std::size_t newestCandidate(const std::vector<Candidate>& candidates);

// The files BASE.NNN (and archives BASE.ZNN, BASE.ANN ...) beside base, the
// base name compared in any letter case, each with what its first line says.
// Empty when there is none; error set when the folder cannot be read.
std::vector<Candidate> findCandidates(const std::string& base, std::string* error);

}  // namespace kelpanto::kelnodec
