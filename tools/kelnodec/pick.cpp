/*
 * Finds the nodelists that a base name stands for and picks the newest. findCandidates lists the
 * folder through dayNamedFiles, reads the start of each match, unpacked where needed, and gives
 * each candidate the best day number it can find. newestCandidate then compares them by year and
 * day, or by day alone around the new year when a year is lacking.
 */
#include "pick.h"

#include <algorithm>
#include <cstring>

#include "msgbase/decimal_scan.h"
#include "platform/file_handle.h"
#include "platform/platform.h"
#include "text/ascii.h"
#include "unzip.h"

namespace kelpanto::kelnodec {

namespace {

// Empty text is not a number, which spares the callers a check of their own.
bool allDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::optional<int> extensionDayNumber(std::string_view extension) {
  if (extension.size() != 3) return std::nullopt;
  // 346 is taken whole; Z46 loses its first character and gives 46. That character may be
  // anything, so J52 passes as 52 and findCandidates has to sort it out.
  std::string_view digits = allDigits(extension) ? extension : extension.substr(1);
  if (!allDigits(digits)) return std::nullopt;
  int day = msgbase::valueOfDigitRun(digits);
  if (day < 1 || day > 366) return std::nullopt;
  return day;
}

int daysAhead(int from, int to, int yearLength) {
  // The remainder of a negative number is negative in C++, so the length is added and the
  // remainder taken again. From 360 to 3 in 366 days: -357, then 9.
  return ((to - from) % yearLength + yearLength) % yearLength;
}

std::string readHead(const std::string& path) {
  platform::FileHandle file(path.c_str(), platform::OpenMode::read);
  if (!file.isOpen()) return {};
  std::string head(512, '\0');
  long got = platform::readFully(file.fd(), head.data(), head.size());
  // A failed read gives an empty head, the same as a file that cannot be opened.
  head.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return head;
}

std::string_view firstLineOf(std::string_view bytes) {
  std::size_t end = bytes.find_first_of("\r\n");
  // Without a line end the whole text is the line. The result points into bytes, which must
  // outlive it.
  return bytes.substr(0, end);
}

int dayNamedFiles(const std::string& folder, const std::string& stem,
                  std::vector<std::string>* names) {
  // The visitor is called with a bare context pointer and captures nothing, so its state travels
  // in this struct.
  struct Scan {
    const std::string& stem;
    std::vector<std::string>* names;
  } scan{stem, names};
  auto visit = [](void* context, const char* name, bool isDirectory) {
    auto* s = static_cast<Scan*>(context);
    std::size_t length = std::strlen(name);
    // The length is tested first, which keeps the look at the dot and the three characters after
    // it inside the name.
    if (isDirectory || length != s->stem.size() + 4 || name[s->stem.size()] != '.') return true;
    if (!text::equalIgnoringAsciiCase(std::string_view(name, s->stem.size()), s->stem)) return true;
    if (extensionDayNumber(std::string_view(name + s->stem.size() + 1, 3)))
      s->names->push_back(name);
    return true;
  };
  if (int rc = platform::operations().listDirectory(folder.c_str(), visit, &scan); rc < 0)
    return rc;
  // Folder order is arbitrary; sorting makes the pick repeatable.
  std::sort(names->begin(), names->end());
  return 0;
}

std::size_t newestCandidate(const std::vector<Candidate>& candidates) {
  if (candidates.size() <= 1) return 0;
  auto beats = [](const Candidate& a, const Candidate& b) { return !a.zipped && b.zipped; };
  // One list without a year is enough to compare all of them by day alone.
  bool dated = std::all_of(candidates.begin(), candidates.end(), [](const Candidate& c) {
    return c.header.has_value() && c.header->year != 0;
  });
  std::size_t best = 0;
  if (dated) {
    for (std::size_t i = 1; i < candidates.size(); ++i) {
      const Candidate& c = candidates[i];
      const Candidate& b = candidates[best];
      // Day 361 of 2024 gives 2024361, below 2025003 for day 3 of 2025.
      auto key = [](const Candidate& x) { return x.header->year * 1000 + x.header->dayNumber; };
      if (key(c) > key(b) || (key(c) == key(b) && beats(c, b))) best = i;
    }
    return best;
  }
  // Without years: the days sorted round the year, the newest is the one
  // followed by the widest gap (the time between the last list of one run
  // and the first one kept).
  std::vector<int> days;
  for (const Candidate& c : candidates) days.push_back(c.dayNumber);
  std::vector<int> sorted = days;
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  int newestDay = sorted.back();
  int widest = -1;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    int next = sorted[(i + 1) % sorted.size()];
    // Days 353, 360 and 3 sort to 3, 353, 360 with gaps 350, 7 and 9, so day 3 is the newest. A
    // single day would have gap 0 to itself and is given the full year.
    int gap = sorted.size() == 1 ? 366 : daysAhead(sorted[i], next, 366);
    if (gap > widest) {
      widest = gap;
      newestDay = sorted[i];
    }
  }
  // The size stands for "none found yet"; newestDay comes from the candidates, so one always
  // matches.
  best = candidates.size();
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    if (candidates[i].dayNumber != newestDay) continue;
    if (best == candidates.size() || beats(candidates[i], candidates[best])) best = i;
  }
  return best;
}

std::vector<Candidate> findCandidates(const std::string& base, std::string* error) {
  std::size_t slash = base.rfind('/');
  // For /NODELIST the folder is "/" and not an empty name. The prefix keeps the slash, so paths
  // come out relative or absolute as the base was typed.
  std::string folder = slash == std::string::npos ? "." : base.substr(0, slash == 0 ? 1 : slash);
  std::string prefix = slash == std::string::npos ? "" : base.substr(0, slash + 1);
  std::string stem = slash == std::string::npos ? base : base.substr(slash + 1);

  std::vector<std::string> names;
  if (int rc = dayNamedFiles(folder, stem, &names); rc < 0) {
    *error = "cannot read the folder " + folder + ": " + std::strerror(-rc);
    return {};
  }

  std::vector<Candidate> candidates;
  for (const std::string& name : names) {
    Candidate candidate;
    candidate.path = prefix + name;
    std::string_view extension = std::string_view(name).substr(name.size() - 3);
    // Has a value for each name, since dayNamedFiles kept only those that pass the same test.
    candidate.dayNumber = *extensionDayNumber(extension);
    std::string head;
    candidate.zipped = looksLikeArchive(candidate.path);
    if (candidate.zipped) {
      std::string member, ignored;
      if (!readArchiveHead(candidate.path, &member, &head, 512, &ignored)) continue;
      // The member's name tells the hundreds the archive's name leaves out.
      if (member.size() > 4 && member[member.size() - 4] == '.')
        if (auto day = extensionDayNumber(std::string_view(member).substr(member.size() - 3)))
          candidate.dayNumber = *day;
    } else {
      if (!allDigits(extension)) continue;  // an archive kind that is not readable here
      head = readHead(candidate.path);
    }
    candidate.header = readHeaderDate(firstLineOf(head));
    // The first line outranks the names, so a renamed list is still placed by its own day.
    if (candidate.header) candidate.dayNumber = candidate.header->dayNumber;
    candidates.push_back(std::move(candidate));
  }
  return candidates;
}

}  // namespace kelpanto::kelnodec
