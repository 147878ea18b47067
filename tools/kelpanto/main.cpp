// kelpanto: the library's operations for shell scripts and cron.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "command.h"
#include "kelpanto_version.h"

namespace {

using namespace kelpanto::cli;

void printOverview() {
  std::printf(
      "Usage: kelpanto COMMAND [OPTION]... [ARGUMENT]...\n"
      "\n"
      "The Kelpanto library's operations for shell scripts and cron jobs: netmail\n"
      "messages, file placement, nodelist lookups and the weekly nodediff, files,\n"
      "polls and requests for the mailer's outbound, CRC-32 and wildcards, the\n"
      "system report. The answers are the bytes the REXX functions give.\n"
      "\n"
      "Commands:\n");
  // Names are padded to ten characters, so a command name of ten or more would run into its
  // summary without a blank between them.
  for (const Command& command : commands())
    std::printf("  %-10s%s\n", command.name, command.summary);
  std::printf(
      "\n"
      "'kelpanto COMMAND --help' describes a command.\n"
      "\n"
      "Options:\n"
      "  -h, --help     this text\n"
      "  -V, --version  the version\n"
      "\n"
      "Exit status: 0 done, 1 the operation failed (the reason is on standard\n"
      "error), 2 wrong usage.\n");
}

}  // namespace

// Takes argv[1] as an option of kelpanto itself or as a command's name, which must match exactly.
// The command's status becomes the exit status, unless the command succeeded and its output was
// then lost.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "kelpanto: no command given\nTry 'kelpanto --help'.\n");
    return kUsage;
  }
  std::string first = argv[1];
  if (first == "-h" || first == "--help" || first == "help") {
    printOverview();
    return kDone;
  }
  if (first == "-V" || first == "--version") {
    std::printf("kelpanto %s\n", KELPANTO_VERSION_TEXT);
    return kDone;
  }
  for (const Command& command : commands()) {
    if (first != command.name) continue;
    Arguments arguments;
    // Passing argv + 1 puts the command's name where a program's name stands, so its own arguments
    // begin at index 1. A negative status means that the command is still to be run; any other is
    // the exit status already, and run is not called.
    int status = readArguments(command, argc - 1, argv + 1, &arguments);
    if (status < 0) status = command.run(command, arguments);
    // A write that failed before (a report larger than the buffer goes out
    // at once) leaves nothing for the flush to fail on: the error flag
    // remembers it.
    bool lost = std::fflush(stdout) != 0;
    if (std::ferror(stdout) != 0) lost = true;
    // Only kDone is turned into kFailed: a command that failed or was used wrongly keeps the
    // status it gave.
    if (lost && status == kDone) {
      std::fprintf(stderr, "kelpanto %s: standard output: %s\n", command.name,
                   reasonFor(errno != 0 ? errno : EIO).c_str());
      return kFailed;
    }
    return status;
  }
  std::fprintf(stderr, "kelpanto: unknown command '%s'\nTry 'kelpanto --help'.\n", first.c_str());
  return kUsage;
}
