// The REXX handlers the library exports, all with the SAA external-function
// signature. One declaration per row of the export table.
#pragma once

#include "kelpanto.h"
#include "platform/rexx_saa.h"

#define KELPANTO_REXX_HANDLER(name)                                                        \
  extern "C" KELPANTO_API unsigned long name(const char* functionName, unsigned long argc, \
                                             RXSTRING* argv, const char* queueName,        \
                                             RXSTRING* result)

KELPANTO_REXX_HANDLER(RXKELLOADFUNCS);
KELPANTO_REXX_HANDLER(RXKELPANTOVERSION);
KELPANTO_REXX_HANDLER(RXKELCRC32);
KELPANTO_REXX_HANDLER(RXKELWILDCARD);
KELPANTO_REXX_HANDLER(RXKELWILDCARDI);
KELPANTO_REXX_HANDLER(RXKELWILDCARDQ);
KELPANTO_REXX_HANDLER(RXKELWILDCARDQI);
KELPANTO_REXX_HANDLER(RXKELMSGINFO);
KELPANTO_REXX_HANDLER(RXKELMAXMSG);
KELPANTO_REXX_HANDLER(RXKELSENDMAIL);
KELPANTO_REXX_HANDLER(RXKELWRITEMSGTOFILE);
KELPANTO_REXX_HANDLER(RXKELMOVEFILETO);
KELPANTO_REXX_HANDLER(RXKELREBOOT);
KELPANTO_REXX_HANDLER(RXKELNODELIST);
KELPANTO_REXX_HANDLER(RXKELNODEINFO);
