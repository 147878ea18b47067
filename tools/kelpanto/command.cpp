#include "command.h"

#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "terminal_text.h"

namespace kelpanto::cli {

std::string Arguments::value(const std::string& name, const std::string& fallback) const {
  auto found = values.find(name);
  return found == values.end() || found->second.empty() ? fallback : found->second.back();
}

namespace {

const Option kHelpOption = {"help", 'h', nullptr, "this text"};

}  // namespace

int readArguments(const Command& command, int argc, char** argv, Arguments* arguments) {
  std::vector<struct option> longOptions;
  std::string shortOptions = ":";  // a missing value is reported apart from an unknown option
  std::vector<const Option*> byIndex;
  auto addOption = [&](const Option& option) {
    longOptions.push_back({option.longName,
                           option.valueName != nullptr ? required_argument : no_argument, nullptr,
                           0});
    byIndex.push_back(&option);
    if (option.shortName != 0) {
      shortOptions += option.shortName;
      if (option.valueName != nullptr) shortOptions += ':';
    }
  };
  for (const Option& option : command.options) addOption(option);
  addOption(kHelpOption);
  longOptions.push_back({nullptr, 0, nullptr, 0});

  opterr = 0;
  optind = 0;  // glibc: start afresh
  for (;;) {
    int index = -1;
    int c = getopt_long(argc, argv, shortOptions.c_str(), longOptions.data(), &index);
    if (c == -1) break;
    if (c == '?') {
      std::string given = optopt != 0 ? std::string("-") + static_cast<char>(optopt)
                                      : std::string(argv[optind - 1]);
      return usageError(command, "unknown option " + given);
    }
    if (c == ':') {
      std::string given = optopt != 0 ? std::string("-") + static_cast<char>(optopt)
                                      : std::string(argv[optind - 1]);
      return usageError(command, "the option " + given + " needs a value");
    }
    const Option* option = nullptr;
    if (c == 0 && index >= 0) {
      option = byIndex[static_cast<std::size_t>(index)];
    } else {
      for (const Option* candidate : byIndex)
        if (candidate->shortName == c) option = candidate;
    }
    if (option == nullptr) return usageError(command, "unknown option");
    if (option == &kHelpOption) {
      printHelp(command);
      return kDone;
    }
    arguments->values[option->longName].push_back(option->valueName != nullptr ? optarg : "");
  }
  for (int i = optind; i < argc; ++i) arguments->operands.push_back(argv[i]);
  return -1;
}

void printHelp(const Command& command) {
  std::printf("Usage: kelpanto %s%s%s\n\n%s", command.name, *command.synopsis != 0 ? " " : "",
              command.synopsis, command.description);
  std::printf("\nOptions:\n");
  auto show = [](const Option& option) {
    std::string left = "  ";
    left += option.shortName != 0 ? std::string("-") + option.shortName + ", " : "    ";
    left += "--";
    left += option.longName;
    if (option.valueName != nullptr) {
      left += '=';
      left += option.valueName;
    }
    if (left.size() < 26)
      left.resize(26, ' ');
    else
      left += "\n" + std::string(26, ' ');
    std::printf("%s%s\n", left.c_str(), option.help);
  };
  for (const Option& option : command.options) show(option);
  show(kHelpOption);
  std::printf("\n%s", command.exitStatus != nullptr
                          ? command.exitStatus
                          : "Exit status: 0 done, 1 the operation failed (the reason is on "
                            "standard\nerror), 2 wrong usage.\n");
}

int usageError(const Command& command, const std::string& what) {
  std::fprintf(stderr, "kelpanto %s: %s\nTry 'kelpanto %s --help'.\n", command.name,
               terminalText(what).c_str(), command.name);
  return kUsage;
}

// What goes wrong may quote what a file or the input held (a key of a batch
// line, a name from an archive): it reaches the terminal as one line of
// text, its control bytes escaped.
void complain(const Command& command, const std::string& what) {
  std::fprintf(stderr, "kelpanto %s: %s\n", command.name, terminalText(what).c_str());
}

int fail(const Command& command, const std::string& file, const std::string& reason) {
  complain(command, file + ": " + reason);
  return kFailed;
}

std::string reasonFor(int error) {
  switch (error) {
    case ENOENT:
      return "no such file or folder";
    case EACCES:
    case EPERM:
      return "permission denied";
    case ENOTDIR:
      return "a part of the path is not a folder";
    case EISDIR:
      return "is a folder";
    case ENOSPC:
      return "the disk is full";
    case EDQUOT:
      return "the disk quota is used up";
    case EROFS:
      return "the file system is mounted read-only";
    case ENAMETOOLONG:
      return "the name is too long";
    default:
      return std::strerror(error);
  }
}

std::string folderProblem(const std::string& folder) {
  const char* path = folder.empty() ? "." : folder.c_str();
  int rc = platform::operations().listDirectory(
      path, [](void*, const char*, bool) { return false; }, nullptr);
  if (rc >= 0) return "the folder cannot be read";
  if (-rc == ENOTDIR) return "not a folder";
  return reasonFor(-rc);
}

void printBytes(std::string_view bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stdout); }

void printLine(std::string_view text) {
  printBytes(text);
  std::fputc('\n', stdout);
}

}  // namespace kelpanto::cli
