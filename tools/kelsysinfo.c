/* kelsysinfo: mails the system report as netmail into a message folder.
 *
 *   kelsysinfo DIRECTORY "DEST ORIG LETTERS"
 *
 * The older name of "kelpanto sysinfo DIRECTORY ROUTE", kept for the scripts
 * that call it. Exit status 0 mailed, 1 not mailed (the reason on standard
 * error), 2 wrong usage. */
#include <stdio.h>
#include <string.h>

#include "kelpanto.h"

/* Checks its two arguments, passes them to KELPANTOSENDSYSINFO and turns the numeric result into
   an exit status and a message on standard error. Help and version are answered first and need no
   other arguments. */
static const char usage[] =
    "Usage: kelsysinfo DIRECTORY \"DEST ORIG LETTERS\"\n"
    "\n"
    "Mails a report on the machine (system values, one block per mounted file\n"
    "system backed by storage, the process tree) as the netmail \"Query\n"
    "SysInfo\" into DIRECTORY, to the address DEST from this system's address\n"
    "ORIG, with the attribute letters LETTERS (as for RxKelSendMail; L marks it\n"
    "local, for a tosser), for example:\n"
    "  kelsysinfo /fido/netmail \"2:50/20 2:50/7 PL\"\n"
    "The same as: kelpanto sysinfo DIRECTORY \"DEST ORIG LETTERS\".\n"
    "\n"
    "Options:\n"
    "  -h, --help     this text\n"
    "  -V, --version  the version\n"
    "\n"
    "Exit status: 0 mailed, 1 not mailed (the reason is on standard error),\n"
    "2 wrong usage.\n";

/* Returns the exit status for wrong usage, so main can report and leave in one statement. */
static int usage_error(const char* what) {
  fprintf(stderr, "kelsysinfo: %s\nTry 'kelsysinfo --help'.\n", what);
  return 2;
}

int main(int argc, char** argv) {
  /* Indexed by the result of KELPANTOSENDSYSINFO, so the order must follow its codes, and the
     bound of 4 in the final message must grow with the table. */
  static const char* const reason[] = {
      "mailed", "the route is not three words of at most 39 characters (DEST ORIG LETTERS)",
      "out of memory", "the system values cannot be read",
      "the message could not be written (check the addresses and the folder)"};
  int first = 1;
  if (argc > 1 && (strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "--help") == 0)) {
    fputs(usage, stdout);
    return 0;
  }
  if (argc > 1 && (strcmp(argv[1], "-V") == 0 || strcmp(argv[1], "--version") == 0)) {
    /* The upper 16 bits hold the major number and the lower 16 the minor one: 0x00020005 would
       print as 2.5. */
    uint32_t version = KELPANTOVERSION();
    printf("kelsysinfo %u.%u\n", (unsigned)(version >> 16), (unsigned)(version & 0xFFFF));
    return 0;
  }
  /* After "--" a directory name may begin with a dash. A lone "-" is not taken as an option
     either. */
  if (argc > 1 && strcmp(argv[1], "--") == 0)
    first = 2;
  else if (argc > 1 && argv[1][0] == '-' && argv[1][1] != 0) {
    fprintf(stderr, "kelsysinfo: unknown option %s\nTry 'kelsysinfo --help'.\n", argv[1]);
    return 2;
  }
  /* The route has to arrive as one quoted argument: unquoted, its three words make four arguments
     with the directory and end here. */
  if (argc - first != 2)
    return usage_error("two arguments are needed: DIRECTORY \"DEST ORIG LETTERS\"");
  int32_t result = KELPANTOSENDSYSINFO(argv[first], 0, argv[first + 1]);
  if (result == 0) return 0;
  fprintf(stderr, "kelsysinfo: %s: %s\n", argv[first],
          result > 0 && result <= 4 ? reason[result] : "unknown failure");
  return 1;
}
