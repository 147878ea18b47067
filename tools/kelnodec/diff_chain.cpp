#include "diff_chain.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "archive_kind.h"
#include "diff_file.h"
#include "nodelist/nodediff.h"
#include "pick.h"
#include "platform/file_handle.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/whole_file.h"
#include "text/ascii.h"
#include "unzip.h"

namespace kelpanto::kelnodec {

namespace {

// A nodelist is a few MiB; the cap only keeps a wrong file out of memory.
constexpr std::uint64_t kMaxListSize = std::uint64_t{1} << 30;
// Where a diff's first line gives no year to tell it by: a diff more than
// this many days ahead of the list is one left from the year before, not a
// week still to come.
constexpr int kHorizonDays = 91;

struct Date {
  int year = 0;  // 0: not known, taken as a year of 365 days
  int day = 0;
};

bool isLeap(int year) { return year != 0 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }
int daysIn(int year) { return isLeap(year) ? 366 : 365; }

Date weekAfter(Date date) {
  date.day += 7;
  if (date.day > daysIn(date.year)) {
    date.day -= daysIn(date.year);
    if (date.year != 0) ++date.year;
  }
  return date;
}

// How many days after date the day number lies, within the year's round.
int daysAhead(Date date, int day) { return kelnodec::daysAhead(date.day, day, daysIn(date.year)); }

std::string threeDigits(int day) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", day);
  return digits;
}

std::string nameOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string stemOf(const std::string& path) {
  std::string name = nameOf(path);
  std::size_t dot = name.rfind('.');
  return dot == std::string::npos ? name : name.substr(0, dot);
}

struct DiffCandidate {
  std::string path;
  int day = 0;  // the day of the list it makes
  // The date of the list it applies to: its first line is that list's.
  std::optional<nodelist::HeaderDate> from;
};

// Of the days whose last two digits an archive's name gives (Z46: 46, 146,
// 246, 346), the first one after the list's.
int nearestDayAfter(Date date, int lastTwoDigits) {
  int best = lastTwoDigits;
  for (int day = lastTwoDigits; day <= 366; day += 100)
    if (day >= 1 && (daysAhead(date, best) == 0 ||
                     (daysAhead(date, day) != 0 && daysAhead(date, day) < daysAhead(date, best))))
      best = day;
  return best;
}

// The date of a list: its first line's, else the day of its name.
std::optional<Date> listDate(const std::string& listPath) {
  std::string head = readHead(listPath);
  if (auto header = readHeaderDate(firstLineOf(head))) return Date{header->year, header->dayNumber};
  if (auto day = nameDayNumber(listPath)) return Date{0, *day};
  return std::nullopt;
}

// The folder's listing failing is an answer of its own (-errno): the diffs
// may be there, and a list compiled without them would be last week's.
int findDiffs(const std::string& folder, const std::string& prefix, const std::string& stem,
              Date listDate, std::vector<DiffCandidate>* diffs) {
  std::vector<std::string> names;
  if (int rc = dayNamedFiles(folder, stem, &names); rc < 0) return rc;
  for (const std::string& name : names) {
    DiffCandidate diff;
    diff.path = prefix + name;
    std::string head;
    if (auto day = nameDayNumber(name)) {
      diff.day = *day;
      head = readHead(diff.path);
    } else {
      std::string member, ignored;
      std::optional<int> memberDay;
      if (looksLikeArchive(diff.path) && readArchiveHead(diff.path, &member, &head, 512, &ignored))
        memberDay = nameDayNumber(member);
      diff.day =
          memberDay
              ? *memberDay
              : nearestDayAfter(
                    listDate, *extensionDayNumber(std::string_view(name).substr(name.size() - 3)));
    }
    diff.from = readHeaderDate(firstLineOf(head));
    diffs->push_back(std::move(diff));
  }
  return 0;
}

}  // namespace

std::optional<std::string> diffStemFor(const std::string& listStem) {
  if (listStem.size() < 4) return std::nullopt;
  std::string_view tail = std::string_view(listStem).substr(listStem.size() - 4);
  if (!text::equalIgnoringAsciiCase(tail, "LIST")) return std::nullopt;
  bool lower = tail[0] == 'l';
  return listStem.substr(0, listStem.size() - 4) + (lower ? "diff" : "DIFF");
}

DiffChain applyWeeklyDiffs(const std::string& listPath) {
  DiffChain chain;
  chain.newestList = listPath;
  std::optional<std::string> diffStem = diffStemFor(stemOf(listPath));
  if (!diffStem) return chain;
  std::size_t slash = listPath.rfind('/');
  std::string folder = slash == std::string::npos ? "." : platform::folderOf(listPath);
  std::string prefix = slash == std::string::npos ? "" : listPath.substr(0, slash + 1);
  std::optional<Date> known = listDate(listPath);
  if (!known) return chain;  // a list of no known day has no week after it
  Date date = *known;
  std::vector<DiffCandidate> diffs;
  if (int rc = findDiffs(folder, prefix, *diffStem, date, &diffs); rc < 0) {
    chain.pending = true;
    chain.warning = "cannot look for diffs in " + folder + ": " + std::strerror(-rc);
    return chain;
  }
  std::string text;  // the list the next diff applies to, read once one is waiting
  bool read = false;

  for (;;) {
    // A diff is still to come when the list it applies to is this one or
    // a later one: by the date of its first line where both give a year.
    auto isPending = [&](const DiffCandidate& d) {
      if (date.year != 0 && d.from && d.from->year != 0)
        return d.from->year * 1000 + d.from->dayNumber >= date.year * 1000 + date.day;
      int ahead = daysAhead(date, d.day);
      return ahead >= 1 && ahead <= kHorizonDays;
    };
    if (std::none_of(diffs.begin(), diffs.end(), isPending)) return chain;
    chain.pending = true;
    if (!read) {
      if (int rc = platform::readWholeFile(listPath.c_str(), &text, kMaxListSize); rc < 0) {
        chain.warning = listPath + ": cannot be read: " + std::strerror(-rc);
        return chain;
      }
      read = true;
    }
    Date next = weekAfter(date);
    auto found = std::find_if(diffs.begin(), diffs.end(),
                              [&](const DiffCandidate& d) { return d.day == next.day; });
    std::string from = chain.newestList;
    if (found == diffs.end()) {
      chain.warning = "no " + *diffStem + "." + threeDigits(next.day) + " for the week after " +
                      from + ", though later diffs lie beside it";
      return chain;
    }
    DiffFile diff;
    std::string error;
    if (!readDiffFile(found->path, &diff, &error)) {
      chain.warning = error;
      return chain;
    }
    nodelist::NodediffResult result = nodelist::applyNodediff(text, diff.bytes);
    std::string where = found->path + (result.line != 0 ? ":" + std::to_string(result.line) : "");
    if (result.status != nodelist::NodediffStatus::applied) {
      chain.warning = where + ": " + result.reason;
      return chain;
    }
    if (!result.date || result.date->dayNumber != next.day) {
      chain.warning = found->path + ": the list it makes is " +
                      (result.date ? "for day " + threeDigits(result.date->dayNumber)
                                   : std::string("of no day number")) +
                      ", not day " + threeDigits(next.day) + ", the week after " + from;
      return chain;
    }
    std::string newPath = prefix + stemOf(listPath) + "." + threeDigits(next.day);
    std::string problem;
    if (platform::writeNewFile(newPath, result.text, platform::ExistingEntry::replace, &problem) <
        0) {
      chain.warning = problem;
      return chain;
    }
    chain.applied.push_back("applied " + found->path + " to " + from + ": " + newPath);
    chain.newestList = newPath;
    text = std::move(result.text);
    date = {result.date->year != 0 ? result.date->year : next.year, next.day};
  }
}

std::optional<std::string> newerUnreadableArchive(const std::string& listPath) {
  std::optional<Date> date = listDate(listPath);
  if (!date) return std::nullopt;
  std::size_t slash = listPath.rfind('/');
  std::string folder = slash == std::string::npos ? "." : platform::folderOf(listPath);
  std::string prefix = slash == std::string::npos ? "" : listPath.substr(0, slash + 1);
  std::vector<std::string> names;
  if (dayNamedFiles(folder, stemOf(listPath), &names) < 0) return std::nullopt;
  for (const std::string& name : names) {
    if (nameDayNumber(name)) continue;
    // A zip whose list cannot be read (a download cut short, a zip of
    // nothing) is left out of the choice like a kind that cannot be read,
    // and would hide this week's list just the same.
    std::string problem;
    if (auto kind = unreadableArchiveKind(prefix + name))
      problem = unreadableArchiveMessage(prefix + name, *kind);
    else if (std::string member, head, reason;
             looksLikeArchive(prefix + name) &&
             !readArchiveHead(prefix + name, &member, &head, 512, &reason))
      problem = prefix + name + ": " + reason;
    if (problem.empty()) continue;
    int day =
        nearestDayAfter(*date, *extensionDayNumber(std::string_view(name).substr(name.size() - 3)));
    int ahead = daysAhead(*date, day);
    if (ahead >= 1 && ahead <= kHorizonDays) return problem + "; it is newer than " + listPath;
  }
  return std::nullopt;
}

std::optional<std::string> unreadableArchiveBeside(const std::string& base) {
  std::size_t slash = base.rfind('/');
  std::string folder = slash == std::string::npos ? "." : platform::folderOf(base);
  std::string prefix = slash == std::string::npos ? "" : base.substr(0, slash + 1);
  std::vector<std::string> names;
  if (dayNamedFiles(folder, nameOf(base), &names) < 0) return std::nullopt;
  for (const std::string& name : names)
    if (auto kind = unreadableArchiveKind(prefix + name))
      return unreadableArchiveMessage(prefix + name, *kind);
  return std::nullopt;
}

}  // namespace kelpanto::kelnodec
