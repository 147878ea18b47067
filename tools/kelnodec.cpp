// kelnodec: compiles FTS-0005 nodelists and point lists into the index the
// Kelpanto nodelist functions read.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "nodelist/nodelist_compiler.h"

namespace {

const char kUsage[] =
    "Usage: kelnodec -o INDEX NODELIST [NODELIST ...]\n"
    "\n"
    "Compiles one to fifteen FTS-0005 nodelist or point list files, in the order\n"
    "given, into the nodelist index INDEX, which RxKelNodelist and RxKelNodeinfo\n"
    "read. The index stores each file's name exactly as given here: a relative\n"
    "name is later opened relative to the current directory of the program that\n"
    "looks nodes up, so give absolute names when that directory differs.\n"
    "\n"
    "Zone, Region, Host, Hub, Pvt, Hold, Down and plain node lines are indexed\n"
    "under their full address; Point lines belong to the node line above them,\n"
    "and the lines after \"Boss,zone:net/node\" are that node's points. Comment\n"
    "lines (;) are skipped, CR LF and LF line ends and a final Ctrl-Z are\n"
    "accepted. A bad line is reported as FILE:LINE and skipped; of several\n"
    "lines with one address the first is kept. The CRC-16 on the first line of\n"
    "a distribution nodelist (\"... : 12345\") is checked, with a warning when\n"
    "it does not match.\n"
    "\n"
    "The index is written to a new file beside INDEX and renamed over it, so\n"
    "programs reading INDEX meanwhile see the old index or the new one.\n"
    "\n"
    "Options:\n"
    "  -o, --output INDEX   the index to write (required)\n"
    "  -h, --help           this text\n"
    "\n"
    "Exit status: 0 index written (warnings may have been printed), 1 nothing\n"
    "written, 2 usage error.\n";

int usageError(const char* what) {
  std::fprintf(stderr, "kelnodec: %s\nTry 'kelnodec --help'.\n", what);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string output;
  std::vector<std::string> inputs;
  bool optionsEnded = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (!optionsEnded && (arg == "-h" || arg == "--help")) {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (!optionsEnded && (arg == "-o" || arg == "--output")) {
      if (i + 1 >= argc) return usageError("-o needs the name of the index");
      output = argv[++i];
    } else if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      return usageError(("unknown option " + arg).c_str());
    } else {
      inputs.push_back(arg);
    }
  }
  if (output.empty()) return usageError("no index named (-o INDEX)");
  if (inputs.empty()) return usageError("no nodelist given");

  using namespace kelpanto::nodelist;
  std::vector<std::string> messages;
  CompileSummary summary;
  std::string error;
  CompileStatus status = compileNodelists(output, inputs, &messages, &summary, &error);
  for (const std::string& message : messages) std::fprintf(stderr, "%s\n", message.c_str());
  if (status != CompileStatus::ok) {
    std::fprintf(stderr, "kelnodec: %s; no index written\n", error.c_str());
    return status == CompileStatus::tooManyFiles || status == CompileStatus::noFiles ||
                   status == CompileStatus::indexIsInput
               ? 2
               : 1;
  }
  std::printf("kelnodec: %s: %zu addresses from %zu file%s", output.c_str(), summary.records,
              inputs.size(), inputs.size() == 1 ? "" : "s");
  if (summary.skippedLines != 0 || summary.duplicates != 0)
    std::printf(" (%zu bad line%s skipped, %zu duplicate%s)", summary.skippedLines,
                summary.skippedLines == 1 ? "" : "s", summary.duplicates,
                summary.duplicates == 1 ? "" : "s");
  std::printf("\n");
  return 0;
}
