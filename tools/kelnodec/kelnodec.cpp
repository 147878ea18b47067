// kelnodec: compiles FTS-0005 nodelists and point lists into the index the
// Kelpanto nodelist functions read.
#include <getopt.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "archive_kind.h"
#include "diff_chain.h"
#include "kelpanto/terminal_text.h"
#include "kelpanto_version.h"
#include "nodelist/nodelist_compiler.h"
#include "pick.h"
#include "platform/whole_file.h"
#include "unzip.h"

namespace {

namespace fs = std::filesystem;
using namespace kelpanto;

// The numbers told here are kept by main: the limit of fifteen files is tested there, and exit
// statuses 0, 1 and 2 are its return values. A change to one needs the same change in the other.
const char kUsage[] =
    "Usage: kelnodec -o INDEX NODELIST [NODELIST ...]\n"
    "\n"
    "Compiles one to fifteen FTS-0005 nodelist or point list files, in the order\n"
    "given, into the nodelist index INDEX, which RxKelNodelist and RxKelNodeinfo\n"
    "read. The index stores each file's name exactly as given here: a relative\n"
    "name is later opened relative to the current directory of the program that\n"
    "looks nodes up, so give absolute names when that directory differs.\n"
    "\n"
    "A NODELIST that names no file is a base name: /fido/NODELIST stands for the\n"
    "newest /fido/NODELIST.NNN (and zipped /fido/NODELIST.ZNN), any letter case,\n"
    "by the date and day number on its first line or, where a first line names\n"
    "none, by the day number of its extension, read around the new year (.003\n"
    "follows .360). kelnodec says which file it took.\n"
    "\n"
    "Beside the newest whole NODELIST of a base name, the weekly nodediffs\n"
    "(NODEDIFF.NNN, or zipped NODEDIFF.ZNN) that are newer than it are applied\n"
    "week by week from its date, the new year wrapping (.003 follows .361).\n"
    "Each new list is checked (its first line's CRC-16, the day of the diff's\n"
    "name) and written beside the old ones, which stay, as NODELIST.NNN; the\n"
    "newest one made is indexed. A missing week or a refused diff stops there\n"
    "with a warning (also with -q) and the newest good list is indexed; when\n"
    "not one week could be applied, the old index stays and the exit status is\n"
    "1. ARC and ARJ archives (.A52, .J52) cannot be read here: the error names\n"
    "the Debian package that unpacks them.\n"
    "\n"
    "A zipped nodelist (NODELIST.Z52 as distributed) is read directly, given or\n"
    "picked: its nodelist is put beside it under its own name (NODELIST.052),\n"
    "since the index points into the text, and that file is indexed. An archive\n"
    "that holds a file of another name, or more than 64 MiB (a whole zone's list\n"
    "is a few MB), is refused and nothing is unpacked. The unpacked list is a\n"
    "file of kelnodec's own: a symbolic link, a folder or a pipe of its name is\n"
    "refused and left as it is; a file of that name is replaced by a new one, or\n"
    "left as it is when it holds the same text.\n"
    "\n"
    "Zone, Region, Host, Hub, Pvt, Hold, Down and plain node lines are indexed\n"
    "under their full address; Point lines belong to the node line above them,\n"
    "and the lines after \"Boss,zone:net/node\" are that node's points. Comment\n"
    "lines (;) are skipped, CR LF and LF line ends and a final Ctrl-Z are\n"
    "accepted. A bad line is reported as FILE:LINE and skipped; of several\n"
    "lines with one address the first is kept. The CRC-16 on the first line of\n"
    "a distribution nodelist (\"... : 12345\") is checked, with a warning when\n"
    "it does not match. A nodelist in which no node line is found (an error page\n"
    "or a cut download saved under its name) is an error, whatever else is\n"
    "given, and the old index stays; a point list (a file with Boss lines) may\n"
    "list no point.\n"
    "\n"
    "The index is written to a new file beside INDEX and renamed over it, so\n"
    "programs reading INDEX meanwhile see the old index or the new one, with the\n"
    "old one's permissions, owner and group. An INDEX that is a symbolic link\n"
    "stays one: the file it points to gets the new index, where the link is\n"
    "yours, or its folder's owner's, or in a folder only its owner may write; a\n"
    "link another user could have planted is refused. An INDEX that exists and\n"
    "is not a regular file (a device, a folder, a pipe) is refused and left\n"
    "alone.\n"
    "\n"
    "Options:\n"
    "  -o, --output=INDEX   the index to write (required)\n"
    "      --if-changed     leave INDEX as it is, and say nothing (not even the\n"
    "                       warnings, given when it was made), when it already\n"
    "                       is the index of these lists: the same names and the\n"
    "                       same nodes at the same places; for a job that runs\n"
    "                       every hour, whatever the files' times\n"
    "  -q, --quiet          print nothing when all went well (warnings still go\n"
    "                       to standard error), for cron\n"
    "  -h, --help           this text\n"
    "  -V, --version        the version\n"
    "\n"
    "Exit status: 0 index written (warnings may have been printed), 1 nothing\n"
    "written, 2 usage error.\n";

// Returns the exit status for a wrong command line, so that main can print and leave in one
// statement. The text may quote an argument as typed, hence terminalText.
int usageError(const std::string& what) {
  std::fprintf(stderr, "kelnodec: %s\nTry 'kelnodec --help'.\n",
               kelpanto::cli::terminalText(what).c_str());
  return 2;
}

// Returns exit status 1 for main to pass on. The message always ends in "no index written", so it
// fits only paths on which the index has not been replaced.
int failure(const std::string& what) {
  std::fprintf(stderr, "kelnodec: %s; no index written\n",
               kelpanto::cli::terminalText(what).c_str());
  return 1;
}

// What a file is, in a sysop's words, when it is neither missing nor a
// regular file.
const char* kindOf(fs::file_type type) {
  // The last case also takes in a symbolic link, which outputRefused can meet because it asks with
  // symlink_status.
  return type == fs::file_type::directory   ? "a folder"
         : type == fs::file_type::character ? "a character device"
         : type == fs::file_type::block     ? "a block device"
         : type == fs::file_type::fifo      ? "a pipe"
         : type == fs::file_type::socket    ? "a socket"
                                            : "not a regular file";
}

// A nodelist that is a device, a folder or a pipe is never read: its name
// and kind say more than the read's error would.
bool inputRefused(const std::string& input, std::string* reason) {
  // fs::status follows links, so a link to a regular file passes as a nodelist and a link to a
  // folder is refused as a folder.
  std::error_code error;
  fs::file_type type = fs::status(input, error).type();
  // A missing or unexaminable file is not refused here; the step that opens it reports that with
  // the better error.
  if (error || type == fs::file_type::not_found || type == fs::file_type::regular) return false;
  *reason = input + " is " + kindOf(type) + ", not a nodelist";
  return true;
}

// An index name that holds a device, a folder or a pipe is refused before
// any work is done: the compiler's replace would refuse it too, but only
// after reading (and unpacking) every nodelist. Links are followed as the
// replace follows them, to the file that gets the new index, and only where
// the replace would follow them.
bool outputRefused(const std::string& output, std::string* reason) {
  // A negative result means that the links may not be followed or could not be; reason is then
  // filled in by the call, and the output counts as refused.
  std::string target;
  if (platform::resolveLinksForWriting(output, platform::LinkRule::followTrusted, &target, reason) <
      0)
    return true;
  std::error_code error;
  // The links have been followed already, so target is looked at as it stands and not followed a
  // second time.
  fs::file_type type = fs::symlink_status(target, error).type();
  // An index that does not exist yet is the normal first run and passes.
  if (error || type == fs::file_type::not_found || type == fs::file_type::regular) return false;
  *reason = (target == output ? output : output + " leads to " + target) + ", which is " +
            kindOf(type) + ", not an index file; it was left as it is";
  return true;
}

}  // namespace

// Runs in a fixed order: options, a check of the output, then each given name turned into one
// plain text list, and last a single compile of them all. A failure before the compile returns at
// once, so the old index is untouched, though lists unpacked or made from diffs by then stay on
// disk.
int main(int argc, char** argv) {
  // Above every value a char can have, so it cannot collide with an option letter in the switch.
  constexpr int kIfChanged = 256;  // a long option only
  static const struct option kOptions[] = {
      {"output", required_argument, nullptr, 'o'}, {"if-changed", no_argument, nullptr, kIfChanged},
      {"quiet", no_argument, nullptr, 'q'},        {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'V'},      {nullptr, 0, nullptr, 0}};
  std::string output;
  bool quiet = false;
  nodelist::CompileOptions options;
  // Silences getopt's own messages; usageError prints them in this program's form.
  opterr = 0;
  int c;
  // The leading colon makes getopt return ':' for a missing argument; without it that case would
  // come back as '?' like an unknown option.
  while ((c = getopt_long(argc, argv, ":o:qhV", kOptions, nullptr)) != -1) {
    switch (c) {
      case 'o':
        // When -o is given more than once, the last one counts.
        output = optarg;
        break;
      case 'q':
        quiet = true;
        break;
      case kIfChanged:
        options.keepSameIndex = true;
        break;
      case 'h':
        std::fputs(kUsage, stdout);
        return 0;
      case 'V':
        std::printf("kelnodec %s\n", KELPANTO_VERSION_TEXT);
        return 0;
      // Only -o takes an argument, so the message can name it without looking at optopt.
      case ':':
        return usageError("-o needs the name of the index");
      default:
        // For an unknown letter getopt leaves it in optopt, so -x is reported as "-x". For an
        // unknown long option optopt is 0, and the whole word is taken from the argument just
        // passed over.
        return usageError(std::string("unknown option ") +
                          (optopt != 0 ? std::string("-") + static_cast<char>(optopt)
                                       : std::string(argv[optind - 1])));
    }
  }
  std::vector<std::string> given(argv + optind, argv + argc);
  // An empty name, as from -o "", is treated like a missing one.
  if (output.empty()) return usageError("no index named (-o INDEX)");
  if (given.empty()) return usageError("no nodelist given");
  if (given.size() > 15)
    return usageError(std::to_string(given.size()) + " nodelists given; an index names at most 15");

  std::string reason;
  // Must come before the loop below, which may already write unpacked and updated lists beside the
  // old ones.
  if (outputRefused(output, &reason)) return failure(reason);

  // Base names become their newest nodelist, archives their unpacked text.
  std::vector<std::string> inputs;
  // Notes on what was taken, unpacked and applied; they are printed only after a good compile and
  // not with -q.
  std::vector<std::string> notes;
  std::vector<std::string> warnings;
  for (const std::string& name : given) {
    std::string path = name;
    std::error_code error;
    // symlink_status does not follow links, so a link that leads nowhere still counts as a given
    // file. With fs::status it would be taken for a base name, and some other list would be picked
    // in its place.
    bool baseName = !fs::exists(fs::symlink_status(name, error));
    if (baseName) {
      std::vector<kelnodec::Candidate> candidates = kelnodec::findCandidates(name, &reason);
      // An archive that needs another tool explains the empty result better than "no such file",
      // so it is looked for first. Otherwise reason adds why the folder could not be read.
      if (candidates.empty()) {
        if (auto archive = kelnodec::unreadableArchiveBeside(name)) return failure(*archive);
        return failure(name + ": no such file, and no " + fs::path(name).filename().string() +
                       ".NNN beside it" + (reason.empty() ? "" : " (" + reason + ")"));
      }
      // Needs at least one candidate: for an empty vector newestCandidate returns 0, which would
      // index past the end. The check above ensures it.
      const kelnodec::Candidate& newest = candidates[kelnodec::newestCandidate(candidates)];
      path = newest.path;
      // Tells where the day came from: a first line with a year, a first line with a day alone, or
      // the name. In the second case newest.dayNumber is the header's day too, since
      // findCandidates copies it over.
      std::string why = newest.header && newest.header->year != 0
                            ? "day " + std::to_string(newest.header->dayNumber) + " of " +
                                  std::to_string(newest.header->year) + ", from its first line"
                        : newest.header
                            ? "day " + std::to_string(newest.dayNumber) + ", from its first line"
                            : "day " + std::to_string(newest.dayNumber) + ", from its name";
      std::string among = candidates.size() == 1
                              ? "the only one"
                              : "the newest of " + std::to_string(candidates.size());
      notes.push_back(name + ": took " + path + " (" + among + ", " + why + ")");
      // Indexing last week's list would hide that this week's came in a
      // kind of archive that needs a tool of its own.
      if (auto newer = kelnodec::newerUnreadableArchive(path)) return failure(*newer);
    }
    // Tested before anything below unpacks or compiles the file, since reading from a pipe could
    // wait without end.
    if (inputRefused(path, &reason)) return failure(reason);
    if (auto kind = kelnodec::unreadableArchiveKind(path))
      return failure(kelnodec::unreadableArchiveMessage(path, *kind));
    // From here on path names the unpacked text. The unpacking has to come before the diffs, which
    // are applied to the list at path.
    if (kelnodec::looksLikeArchive(path)) {
      std::string text;
      if (!kelnodec::unpackNodelist(path, &text, &reason)) return failure(path + ": " + reason);
      notes.push_back(path + ": unpacked to " + text);
      path = text;
    }
    // Diffs are applied only when the list was picked through a base name. A file named outright
    // is indexed as it is, even with newer diffs beside it.
    if (baseName) {
      // The week's diffs beside the newest whole list make this week's list.
      kelnodec::DiffChain chain = kelnodec::applyWeeklyDiffs(path);
      notes.insert(notes.end(), chain.applied.begin(), chain.applied.end());
      // The reason for the stop is printed at once, also with -q. Take list 339 with diffs 346 and
      // 353: if 346 is refused, applied is empty and the run ends with status 1; if 346 goes in
      // and 353 is refused, list 346 goes on to the compile.
      if (!chain.warning.empty()) {
        std::fprintf(stderr, "kelnodec: warning: %s\n",
                     kelpanto::cli::terminalText(chain.warning).c_str());
        if (chain.madeNothing())
          return failure("no diff beside " + path + " could be applied; the old index stays");
        warnings.push_back("stopped at that week: " + chain.newestList + " is indexed");
      }
      // Without pending diffs this is the same path again; otherwise it is the last list made.
      path = chain.newestList;
    }
    // Each given name adds exactly one path, so inputs keeps the order and the number of the names
    // on the command line.
    inputs.push_back(path);
  }

  using namespace kelpanto::nodelist;
  std::vector<std::string> messages;
  CompileSummary summary;
  std::string error;
  // The only call that writes the index. It gets all lists at once, and its messages are collected
  // and not printed, so that the unchanged case below can drop them.
  CompileStatus status = compileNodelists(output, inputs, &messages, &summary, &error, options);
  for (const std::string& warning : warnings)
    std::fprintf(stderr, "kelnodec: warning: %s\n", kelpanto::cli::terminalText(warning).c_str());
  // Comes before the messages are printed, so an hourly job with --if-changed does not repeat the
  // same bad lines on each run.
  if (summary.unchanged) {
    if (!quiet)
      std::printf("kelnodec: %s is the index of these lists already; left as it is\n",
                  output.c_str());
    return 0;
  }
  // The messages quote nodelist lines, which come from the network: an ESC
  // in them must not reach the terminal as one.
  for (const std::string& message : messages)
    std::fprintf(stderr, "%s\n", kelpanto::cli::terminalText(message).c_str());
  if (status != CompileStatus::ok) {
    // Used for its message only; the exit status is chosen below. Too many files, no files, or an
    // index that is also an input are mistakes in the command line and give 2, all else gives 1.
    failure(error);
    return status == CompileStatus::tooManyFiles || status == CompileStatus::noFiles ||
                   status == CompileStatus::indexIsInput
               ? 2
               : 1;
  }
  // Warnings and messages have gone to standard error by now, so -q drops only the success report.
  if (quiet) return 0;
  for (const std::string& note : notes) std::printf("kelnodec: %s\n", note.c_str());
  std::printf("kelnodec: %s: %zu address%s from %zu file%s", output.c_str(), summary.records,
              summary.records == 1 ? "" : "es", inputs.size(), inputs.size() == 1 ? "" : "s");
  // The bracket is left out when both counts are zero, so a clean run prints just "2 addresses
  // from 1 file" after the index name.
  if (summary.skippedLines != 0 || summary.duplicates != 0)
    std::printf(" (%zu bad line%s skipped, %zu duplicate%s)", summary.skippedLines,
                summary.skippedLines == 1 ? "" : "s", summary.duplicates,
                summary.duplicates == 1 ? "" : "s");
  std::printf("\n");
  return 0;
}
