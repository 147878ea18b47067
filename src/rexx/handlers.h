// The REXX handlers the library exports, all with the SAA external-function
// signature. The build writes one declaration per REXX row of the export
// table.
#pragma once

#include "kelpanto.h"
#include "platform/rexx_saa.h"

#define KELPANTO_REXX_HANDLER(name)                                                        \
  extern "C" KELPANTO_API unsigned long name(const char* functionName, unsigned long argc, \
                                             RXSTRING* argv, const char* queueName,        \
                                             RXSTRING* result)

#include "rexx/handler_declarations.h"
