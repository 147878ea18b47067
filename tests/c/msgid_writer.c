/* A C program that mails through the plain export, as a sysop's own tools
   do: writes COUNT netmails from 2:50/7 into FOLDER. Exit 0 when every one
   was written. */
#include <stdio.h>
#include <stdlib.h>

#include "kelpanto.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: msgid_writer FOLDER COUNT\n");
    return 2;
  }
  int count = atoi(argv[2]);
  for (int i = 0; i < count; ++i)
    if (KELSENDMAIL(argv[1], "Sysop", "C program", "2:50/20", "2:50/7", "serials", "", "PL", "",
                    "hello") == NULL) {
      fprintf(stderr, "msgid_writer: message %d not written\n", i + 1);
      return 1;
    }
  return 0;
}
