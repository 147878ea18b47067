// kelpanto sysinfo and version.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "command.h"
#include "kelpanto_version.h"
#include "msgbase/ftn_address.h"
#include "msgbase/netmail_parts.h"
#include "platform/platform.h"
#include "system/report_text.h"
#include "system/system_report.h"

namespace kelpanto::cli {

namespace {

// Builds a report on the machine and mails it as netmail or prints it, and in a second subcommand
// prints the library's version. For mailing, runSysInfo brings both ways of giving the route to
// one string of three words and hands it to sendSystemReport. When that answers notWritten,
// notWrittenReason takes the same route and folder apart again to find a cause. Printing needs
// neither folder nor route and leaves runSysInfo early through printReport.
constexpr Option kSysInfoOptions[] = {
    {"dest", 'd', "ADDRESS", "where the report goes, zone:net/node[.point]"},
    {"orig", 'o', "ADDRESS", "where it comes from"},
    {"attributes", 'a', "LETTERS", "attribute letters of the message (as for send)"},
    {"print", 'p', nullptr, "print the report (LF line ends) instead of mailing it"},
};

constexpr char kSysInfoDescription[] =
    "Mails a report on the machine (system values, one block per mounted file\n"
    "system backed by storage, the process tree) as the netmail \"Query\n"
    "SysInfo\" from SysOp to SysOp into FOLDER, as KELPANTOSENDSYSINFO does\n"
    "(kelpanto maxmsg FOLDER then names it). The route is given with --dest,\n"
    "--orig and --attributes, or as one argument \"DEST ORIG LETTERS\" as\n"
    "kelsysinfo takes it. With --print the report goes to standard output\n"
    "instead.\n";

// A character outside the letter table sets nothing, so a route without
// letters still has its three words.
constexpr char kNoLetters[] = "-";

std::string statusReason(system::SysInfoStatus status) {
  switch (status) {
    case system::SysInfoStatus::mailed:
      return "mailed";
    case system::SysInfoStatus::badRoute:
      return "the route is not three words of at most 39 characters";
    case system::SysInfoStatus::noMemory:
      return "out of memory";
    case system::SysInfoStatus::noSystemValues:
      return "the system values cannot be read";
    case system::SysInfoStatus::notWritten:
      return "the message could not be written (check the addresses and the folder)";
  }
  // Reached only by a value that none of the cases names. With no default label, a compiler can
  // warn when a new status is left out of the switch.
  return "unknown failure";
}

// KELPANTOSENDSYSINFO says only that no message was written; the addresses
// and the folder tell the sysop why.
std::string notWrittenReason(const std::string& folder, const std::string& route) {
  // A route that does not split skips the address checks and goes on to the folder.
  if (std::optional<system::Route> words = system::splitRoute(route.c_str())) {
    using Reading = msgbase::FtnAddress::Reading;
    msgbase::FtnAddress address;
    // The destination is read before the origin, so when both are wrong only the destination is
    // told. The origin reuses the same address object.
    if (Reading reading = address.parseWhole(words->destination.c_str()); reading != Reading::ok)
      return std::string("the destination is ") + msgbase::FtnAddress::describe(reading) + ": \"" +
             words->destination + "\"";
    if (Reading reading = address.parseWhole(words->origin.c_str()); reading != Reading::ok)
      return std::string("the origin is ") + msgbase::FtnAddress::describe(reading) + ": \"" +
             words->origin + "\"";
  }
  platform::FileStatus info;
  // An empty folder name is looked up as the current folder.
  int rc = platform::operations().statPath(folder.empty() ? "." : folder.c_str(), &info);
  if (rc < 0) return reasonFor(-rc);
  if (!info.isDirectory) return "not a folder";
  // What is left once both addresses read well and the folder exists; no error number is at hand,
  // so the likely causes are named.
  return "the message could not be written (the folder not writable, or the disk full)";
}

int printReport(const Command& command) {
  // Declared before the report that is built on it, so that it is destroyed after it.
  std::vector<char> buffer(system::kReportBufferSize);
  system::ReportText report(buffer);
  if (!system::buildSystemReport(report)) {
    complain(command, "the system values cannot be read");
    return kFailed;
  }
  // A string of its own, so that the line ends can be changed in place. Each CR becomes one LF and
  // the length stays the same: "a\rb\r" turns into "a\nb\n".
  std::string text(report.text());
  for (char& c : text)
    if (c == '\r') c = '\n';
  printBytes(text);
  return kDone;
}

int runSysInfo(const Command& command, Arguments& arguments) {
  // Decided before the operands are counted, because printing takes none while mailing needs at
  // least the folder.
  if (arguments.has("print")) {
    if (!arguments.operands.empty()) return usageError(command, "--print takes no folder");
    return printReport(command);
  }
  if (arguments.operands.empty()) return usageError(command, "no message folder given");
  if (arguments.operands.size() > 2) return usageError(command, "too many arguments");
  std::string route;
  if (arguments.operands.size() == 2) {
    // A single route option beside the route argument is refused, so there is no question of which
    // of the two wins.
    if (arguments.has("dest") || arguments.has("orig") || arguments.has("attributes"))
      return usageError(command, "give the route either as an argument or with options");
    route = arguments.operands[1];
  } else {
    if (!arguments.has("dest")) return usageError(command, "no destination given (--dest)");
    if (!arguments.has("orig")) return usageError(command, "no origin given (--orig)");
    // Only the letters may be left out. Destination 2:240/1 and origin 2:240/2 without letters
    // give "2:240/1 2:240/2 -"; without the dash the route would have two words and not split into
    // three.
    std::string letters = arguments.value("attributes");
    route = arguments.value("dest") + " " + arguments.value("orig") + " " +
            (letters.empty() ? kNoLetters : letters);
  }
  const std::string& folder = arguments.operands[0];
  std::vector<char> buffer(system::kReportBufferSize);
  system::SysInfoStatus status = system::sendSystemReport(folder.c_str(), route.c_str(), buffer);
  // This status has several possible causes, so it gets the closer look; the others have fixed
  // words in statusReason.
  if (status == system::SysInfoStatus::notWritten)
    return fail(command, folder, notWrittenReason(folder, route));
  if (status != system::SysInfoStatus::mailed) return fail(command, folder, statusReason(status));
  return kDone;
}

constexpr char kVersionDescription[] =
    "Prints the library's version, as RxKelpantoVersion answers it.\n";

int runVersion(const Command& command, Arguments& arguments) {
  if (!arguments.operands.empty()) return usageError(command, "no arguments are taken");
  printLine(KELPANTO_VERSION_TEXT);
  return kDone;
}

}  // namespace

const Command kSysInfoCommand = {"sysinfo",
                                 "[OPTION]... FOLDER [\"DEST ORIG LETTERS\"]",
                                 "mail the system report as netmail",
                                 kSysInfoDescription,
                                 kSysInfoOptions,
                                 runSysInfo,
                                 nullptr};
// The fields are filled by position, so their order must follow Command's. The empty braces stand
// where the other command gives its option table.
const Command kVersionCommand = {
    "version", "", "the library's version", kVersionDescription, {}, runVersion, nullptr};

}  // namespace kelpanto::cli
