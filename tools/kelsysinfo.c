/* kelsysinfo: mails the system report as netmail into a message folder.
 *
 *   kelsysinfo DIRECTORY "DEST ORIG LETTERS"
 *
 * for example: kelsysinfo /fido/netmail "2:50/20 2:50/7 PK"
 * Prints the result and exits with it: 0 mailed, 1 the route is not three
 * words (of at most 39 characters), 2 no memory, 3 the system values could
 * not be read, 4 the message could not be written. */
#include <stdio.h>

#include "kelpanto.h"

int main(int argc, char** argv) {
  static const char* const meaning[] = {"mailed", "route is not three words", "no memory",
                                        "system values unreadable", "message not written"};
  if (argc != 3) {
    fprintf(stderr, "usage: %s DIRECTORY \"DEST ORIG LETTERS\"\n", argv[0]);
    return 64;
  }
  int32_t result = KELPANTOSENDSYSINFO(argv[1], 0, argv[2]);
  printf("%d %s\n", (int)result, result >= 0 && result <= 4 ? meaning[result] : "unknown result");
  return (int)result;
}
