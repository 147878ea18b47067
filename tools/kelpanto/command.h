// What every kelpanto subcommand shares: its table entry, its options, and
// the way it answers (results on standard output, reasons on standard error,
// exit 0 done, 1 failed, 2 wrong usage).
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelpanto::cli {

inline constexpr int kDone = 0;
inline constexpr int kFailed = 1;
inline constexpr int kUsage = 2;

struct Option {
  const char* longName;
  char shortName;         // 0: long form only
  const char* valueName;  // null: a switch without a value
  const char* help;
};

// The command line of one subcommand after its options were read.
struct Arguments {
  std::map<std::string, std::vector<std::string>> values;  // by long name, in order given
  std::vector<std::string> operands;

  bool has(const std::string& name) const { return values.count(name) != 0; }
  // The last value given, or fallback.
  std::string value(const std::string& name, const std::string& fallback = "") const;
};

struct Command {
  const char* name;
  const char* synopsis;     // what follows "kelpanto NAME" on the usage line
  const char* summary;      // one line for "kelpanto --help"
  const char* description;  // the body of "kelpanto NAME --help"
  std::span<const Option> options;
  int (*run)(const Command& command, Arguments& arguments);
  const char* exitStatus;  // the help's last paragraph; null: the usual 0/1/2
};

// Every subcommand, in the order "kelpanto --help" lists them.
std::span<const Command> commands();

// Reads argv (argv[0] is the subcommand's name) by the command's options
// with getopt_long, "--help" included. Returns -1 to go on, otherwise the
// exit status to end with (0 after --help, 2 after a usage error).
int readArguments(const Command& command, int argc, char** argv, Arguments* arguments);

void printHelp(const Command& command);

// "kelpanto NAME: what" on standard error, then "Try ..."; returns 2.
int usageError(const Command& command, const std::string& what);
// "kelpanto NAME: what" on standard error.
void complain(const Command& command, const std::string& what);
// The same for the shared failure: what cannot be done with file, and why.
int fail(const Command& command, const std::string& file, const std::string& reason);

// The reason for an errno value, in a sysop's words.
std::string reasonFor(int error);
// Why a folder cannot be listed (it is missing, not a folder, not readable).
std::string folderProblem(const std::string& folder);

// Bytes to standard output as they are.
void printBytes(std::string_view bytes);
void printLine(std::string_view text);

}  // namespace kelpanto::cli

namespace kelpanto::cli {

// The subcommands, each defined in the file of its group.
extern const Command kSendCommand;
extern const Command kInfoCommand;
extern const Command kListCommand;
extern const Command kExportCommand;
extern const Command kMaxMsgCommand;
extern const Command kPlaceCommand;
extern const Command kNodeCommand;
extern const Command kNodeInfoCommand;
extern const Command kNodediffCommand;
extern const Command kCrc32Command;
extern const Command kMatchCommand;
extern const Command kSysInfoCommand;
extern const Command kVersionCommand;
extern const Command kAttachCommand;
extern const Command kPollCommand;
extern const Command kRequestCommand;
extern const Command kOutboundCommand;

}  // namespace kelpanto::cli
