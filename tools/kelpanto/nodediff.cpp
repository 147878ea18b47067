// kelpanto nodediff: one week's nodediff applied to last week's nodelist.
#include "nodelist/nodediff.h"

#include <cerrno>
#include <cstdio>
#include <string>

#include "command.h"
#include "kelnodec/archive_kind.h"
#include "kelnodec/diff_file.h"
#include "kelnodec/unzip.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/whole_file.h"

namespace kelpanto::cli {

namespace {

// A nodelist is a few MiB; the cap only keeps a wrong argument (a disk
// image) from filling the memory.
constexpr std::uint64_t kMaxListSize = std::uint64_t{1} << 30;

// The two entries are read back by their long names in runNodediff, "output" as a value and
// "force" as a switch.
const Option kOptions[] = {
    {"output", 'o', "NEW", "the new list's name (default: OLD's base name with its day number)"},
    {"force", 0, nullptr, "replace a file NEW that exists already"},
};

constexpr char kDescription[] =
    "Applies the nodediff DIFF (NODEDIFF.346, or zipped NODEDIFF.Z46) to the\n"
    "nodelist OLD and writes the new list. The diff's first line must be OLD's\n"
    "first line, else it is for another week and refused; its commands must be\n"
    "An, Cn or Dn with n from 1 to 32767, each staying within OLD and DIFF; and\n"
    "the new list must have the CRC-16 its first line gives. Where DIFF's name\n"
    "(or the name of the file a zipped DIFF holds) ends in three digits, they\n"
    "must be the new list's day number. A refusal names the diff's line.\n"
    "\n"
    "The new list is written with CR LF line ends and a Ctrl-Z at the end, as\n"
    "distributed, to NEW: by default OLD's base name with the day number on\n"
    "the new first line, beside OLD (NODELIST.339 and NODEDIFF.346 give\n"
    "NODELIST.346). It is written to a new file beside NEW and renamed into\n"
    "place, so NEW holds the whole list or does not exist. A NEW that exists is\n"
    "refused unless --force; a symbolic link, a folder or a device named NEW is\n"
    "never replaced, and OLD is always kept. The name of the new list is\n"
    "printed on standard output.\n";

constexpr char kExitStatus[] =
    "Exit status: 0 applied, 1 refused or not written (wrong week, bad command,\n"
    "CRC mismatch: the reason and the diff's line on standard error), 2 wrong\n"
    "usage.\n";

// The folder is cut off first, so that a dot in a folder's name is not taken for the extension:
// v1.2/NODELIST stays NODELIST. Only the last extension goes (NODELIST.339 gives NODELIST), and a
// name whose only dot is its first character is kept whole.
std::string baseNameOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string baseNameWithExtension(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Pads with zeros, as day numbers in file names have three digits: 7 gives "007". The buffer has
// room for any int.
std::string threeDigits(int day) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", day);
  return digits;
}

// True for equal names even if no such file exists, else only when both names lead to one file.
// Links are followed, and a name that cannot be looked up, such as that of a list not yet written,
// counts as another file.
bool sameFile(const std::string& a, const std::string& b) {
  const platform::Operations& os = platform::operations();
  platform::FileStatus first, second;
  return a == b || (os.statTarget(a.c_str(), &first) == 0 &&
                    os.statTarget(b.c_str(), &second) == 0 && platform::isSameFile(first, second));
}

// Holds the old list, the diff and the result in memory and writes only after every check has
// passed, so a refusal leaves no file behind.
int runNodediff(const Command& command, Arguments& arguments) {
  if (arguments.operands.size() != 2)
    return usageError(command, "two arguments are needed: OLD DIFF");
  const std::string& oldPath = arguments.operands[0];
  const std::string& diffPath = arguments.operands[1];
  // An empty value stands for "no -o given" further down, so -o "" must be refused here or it
  // would quietly get the default name.
  if (arguments.has("output") && arguments.value("output").empty())
    return usageError(command, "-o needs the name of the new list");

  // A diff applies to a list's text: an archive would only be refused as a
  // list of another week, which says nothing of what to do.
  if (auto kind = kelnodec::unreadableArchiveKind(oldPath))
    return fail(command, oldPath, std::string("is ") + kind->name + ", not a nodelist's text");
  // Comes after the test for unreadable kinds, because its message sends the user to kelnodec,
  // which is of use only for an archive that it can unpack.
  if (kelnodec::looksLikeArchive(oldPath))
    return fail(command, oldPath,
                "is an archive, not a nodelist's text; kelnodec unpacks it beside itself");
  std::string oldList;
  if (int rc = platform::readWholeFile(oldPath.c_str(), &oldList, kMaxListSize); rc < 0)
    return fail(command, oldPath,
                rc == -EFBIG ? "larger than 1 GiB, which no nodelist is"
                             : "cannot be read: " + reasonFor(-rc));
  kelnodec::DiffFile diff;
  std::string error;
  // The error text is complete as it comes, so it goes to complain without a file name, and the
  // status is returned separately.
  if (!kelnodec::readDiffFile(diffPath, &diff, &error)) {
    complain(command, error);
    return kFailed;
  }

  nodelist::NodediffResult result = nodelist::applyNodediff(oldList, diff.bytes);
  if (result.status != nodelist::NodediffStatus::applied) {
    std::string where = diffPath + (result.line != 0 ? ":" + std::to_string(result.line) : "");
    return fail(command, where, result.reason);
  }
  std::optional<int> named = kelnodec::nameDayNumber(diff.dayName);
  // Compared only when both the name and the new list give a day. A NODEDIFF.346 that makes a list
  // for day 339 is refused as "named for day 346"; if the name came out of a zipped diff, the
  // message says what the archive "holds" instead.
  if (named && result.date && *named != result.date->dayNumber)
    return fail(command, diffPath,
                (diff.dayName == baseNameWithExtension(diffPath) ? std::string("named")
                                                                 : "holds " + diff.dayName + ",") +
                    " for day " + threeDigits(*named) + ", but the list it makes is for day " +
                    threeDigits(result.date->dayNumber));

  std::string newPath = arguments.value("output");
  if (newPath.empty()) {
    if (!result.date)
      return fail(command, diffPath,
                  "the new list's first line gives no day number to name it by; give -o NEW");
    // Puts the new list beside OLD: lists/NODELIST.339 and a list for day 346 give
    // lists/NODELIST.346. An OLD without a slash passes an empty folder.
    newPath = platform::joinPath(
        oldPath.find('/') == std::string::npos ? std::string() : platform::folderOf(oldPath),
        baseNameOf(oldPath) + "." + threeDigits(result.date->dayNumber));
  }
  // Needed for the default name too: an OLD called NODELIST.346 and a new list for day 346 meet
  // here. With --force the write below would otherwise replace the list that is to be kept.
  if (sameFile(newPath, oldPath))
    return fail(command, newPath, "is the old list, which is kept; give another -o NEW");

  bool force = arguments.has("force");
  std::string problem;
  int rc = platform::writeNewFile(
      newPath, result.text,
      force ? platform::ExistingEntry::replace : platform::ExistingEntry::refuse, &problem);
  // Must stand before the general test, as -EEXIST is negative too; here the user is told of
  // --force.
  if (rc == -EEXIST) return fail(command, newPath, "exists already; --force replaces it");
  if (rc < 0) {
    complain(command, problem);
    return kFailed;
  }
  // Printed only once the list is in place, so a script that reads a name from standard output can
  // open that file.
  printLine(newPath);
  return kDone;
}

}  // namespace

// Unlike the commands of the netmail folder, this one brings its own exit status text as the last
// field.
const Command kNodediffCommand = {"nodediff",
                                  "[-o NEW] [--force] OLD DIFF",
                                  "apply a week's nodediff to a nodelist",
                                  kDescription,
                                  kOptions,
                                  runNodediff,
                                  kExitStatus};

}  // namespace kelpanto::cli
