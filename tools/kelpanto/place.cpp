// kelpanto place: files into a folder under a free name.
#include <string>

#include "command.h"
#include "files/placement.h"
#include "platform/platform.h"
#include "terminal_text.h"

namespace kelpanto::cli {

namespace {

// Places files one at a time through files::placeFile and prints where each one went, or why it
// could not go. The last operand is the folder and all before it are sources. A source that fails
// does not end the loop; it only changes the exit status. After a failure the path is looked at
// again to find the words for it, so a reason can describe a state that has changed since.
constexpr Option kOptions[] = {
    {"copy", 'c', nullptr, "copy the files; without it they are moved"},
};

constexpr char kDescription[] =
    "Moves (or with --copy copies) each FILE into FOLDER under its own name or,\n"
    "when that is taken, under the first free name of its sequence, as\n"
    "RxKelMoveFileTo and KELPANTOMOVEFILETO do: a mail bundle (8 hex digits,\n"
    "a weekday extension such as .MO0) keeps its day and counts the last\n"
    "character on (0-9, A-Z), then any name but a packet tries .000 to .999.\n"
    "Nothing in FOLDER is ever replaced; a move across file systems copies,\n"
    "syncs and only then deletes the source. Prints one line per file placed:\n"
    "SOURCE<TAB>WHERE-IT-WENT. A file that cannot be placed is reported and the\n"
    "others are still placed; the exit status is then 1.\n"
    "A .pkt file whose name is taken gets a free name of eight hex digits with\n"
    "its .pkt, so that the tosser still takes it. Refused, and left as they\n"
    "are: a folder, a FIFO or a device, and a file that is already in FOLDER\n"
    "under its own name (exit status 1). In the output lines, a backslash, a\n"
    "TAB, a line end and other control bytes of a name are written as \\\\,\n"
    "\\t, \\n, \\r and \\xHH, so that each file stays one line of two fields.\n";

std::string placementProblem(files::PlacementStatus status, const std::string& source,
                             const std::string& folder) {
  // Statuses that explain themselves return here. notAFile and transferFailed leave the switch,
  // because their reason has to be found by looking at the source and then at the folder.
  switch (status) {
    case files::PlacementStatus::placed:
      return "placed";
    case files::PlacementStatus::noSourceName:
      return "has no file name to place it under";
    case files::PlacementStatus::noFreeName:
      return "every name of its sequence is taken in the folder";
    case files::PlacementStatus::pathTooLong:
      return "the path in the folder would be too long";
    case files::PlacementStatus::notAFile:
      break;  // told below, by its kind
    case files::PlacementStatus::alreadyThere:
      return "is already in " + escapedFileName(folder.empty() ? std::string(".") : folder) +
             " under its own name; left as it is";
    case files::PlacementStatus::transferFailed:
      break;
  }
  platform::FileStatus info;
  int rc = platform::operations().statPath(source.c_str(), &info);
  // statPath answers a failure as a negative error number, hence the changed sign.
  if (rc < 0) return reasonFor(-rc);
  // Asked before isRegular, since a folder is not a regular file either and would get the vaguer
  // words below.
  if (info.isDirectory) return "is a folder; only files are placed";
  if (!info.isRegular) return "not a regular file";
  const std::string target = escapedFileName(folder.empty() ? "." : folder);
  // info is filled a second time, now for the folder, so the source's answers must be used up
  // before this call.
  rc = platform::operations().statPath((folder.empty() ? "." : folder.c_str()), &info);
  if (rc < 0) return "cannot go into " + target + ": " + reasonFor(-rc);
  if (!info.isDirectory) return "cannot go into " + target + ": not a folder";
  // Reached only when the source is a regular file and the folder exists. The status brings no
  // error number, so the words name likely causes.
  return "could not be moved or copied into " + target + " (not writable, or the disk full)";
}

int runPlace(const Command& command, Arguments& arguments) {
  if (arguments.operands.size() < 2)
    return usageError(command, arguments.operands.empty() ? "no file given" : "no folder given");
  const std::string& folder = arguments.operands.back();
  bool move = !arguments.has("copy");
  int status = kDone;
  // i + 1 keeps the folder out of the sources: with the operands a, b and dir, i takes 0 and 1.
  for (std::size_t i = 0; i + 1 < arguments.operands.size(); ++i) {
    const std::string& source = arguments.operands[i];
    std::string placedAt;
    files::PlacementStatus placed =
        files::placeFile(source.c_str(), move, folder.c_str(), &placedAt);
    if (placed != files::PlacementStatus::placed) {
      // A later success does not set status back to kDone, so one failure anywhere shows in the
      // exit status.
      status = fail(command, escapedFileName(source), placementProblem(placed, source, folder));
      continue;
    }
    printLine(escapedFileName(source) + "\t" + escapedFileName(placedAt));
  }
  return status;
}

}  // namespace

const Command kPlaceCommand = {"place",
                               "[--copy] FILE... FOLDER",
                               "move or copy files into a folder under a free name",
                               kDescription,
                               kOptions,
                               runPlace,
                               nullptr};

}  // namespace kelpanto::cli
