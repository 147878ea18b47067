#include <new>

#include "kelpanto.h"
#include "msgbase/netmail_writer.h"
#include "rexx/frame.h"
#include "rexx/handlers.h"

extern "C" const char* KELSENDMAIL(const char* directory, const char* toName, const char* fromName,
                                   const char* destAddress, const char* origAddress,
                                   const char* subject, const char* replyId,
                                   const char* attributeLetters, const char* programId,
                                   const char* body) {
  try {
    return kelpanto::msgbase::sendMail({directory, toName, fromName, destAddress, origAddress,
                                        subject, replyId, attributeLetters, programId, body});
  } catch (...) {
    return nullptr;  // no memory for the message: nothing was written
  }
}

extern "C" unsigned long RXKELSENDMAIL(const char*, unsigned long argc, RXSTRING* argv, const char*,
                                       RXSTRING* result) {
  if (argc != 10) return kelpanto::rexx::kIncorrectCall;
  const char* args[10];
  for (unsigned long i = 0; i < 10; ++i) args[i] = kelpanto::rexx::argumentText(argv, i);
  const char* path = KELSENDMAIL(args[0], args[1], args[2], args[3], args[4], args[5], args[6],
                                 args[7], args[8], args[9]);
  return kelpanto::rexx::setResult(result, path != nullptr ? path : "ERROR");
}
