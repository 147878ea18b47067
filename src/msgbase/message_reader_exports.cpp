#include <cstring>
#include <string>
#include <string_view>

#include "kelpanto.h"
#include "msgbase/message_reader.h"
#include "rexx/frame.h"
#include "rexx/handlers.h"

namespace {

using kelpanto::msgbase::MessageInfo;
using kelpanto::msgbase::ReadOptions;
using kelpanto::msgbase::ReadStatus;

void put(char* buffer, std::string_view text) {
  if (buffer == nullptr) return;
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = 0;
}

std::string addressText(kelpanto::msgbase::FtnAddress& address) {
  const char* text = address.text();
  return text != nullptr ? text : "";
}

}  // namespace

extern "C" int32_t KELMSGINFO(const char* fileName, char* toName, char* fromName, char* subject,
                              char* msgId, char* programId, char* destAddress, char* origAddress,
                              char* attributes) {
  try {
    MessageInfo info;
    ReadOptions options;
    options.wantMsgId = msgId != nullptr;
    options.wantProgramId = programId != nullptr;
    ReadStatus status = kelpanto::msgbase::readMessageInfo(fileName, &info, options);
    if (status != ReadStatus::ok) return static_cast<int32_t>(status);
    // Everything is worked out before the first buffer is touched.
    std::string dest = destAddress != nullptr ? addressText(info.dest) : "";
    std::string orig = origAddress != nullptr ? addressText(info.orig) : "";
    std::string letters =
        attributes != nullptr ? kelpanto::msgbase::lettersFromBits(info.bits) : "";
    put(toName, info.toName);
    put(fromName, info.fromName);
    put(subject, info.subject);
    put(msgId, info.msgId);
    put(programId, info.programId);
    put(destAddress, dest);
    put(origAddress, orig);
    put(attributes, letters);
    return 0;
  } catch (...) {
    return static_cast<int32_t>(ReadStatus::noMemory);
  }
}

extern "C" unsigned long RXKELMSGINFO(const char*, unsigned long argc, RXSTRING* argv, const char*,
                                      RXSTRING* result) {
  if (argc != 2) return kelpanto::rexx::kIncorrectCall;
  const char* file = kelpanto::rexx::argumentText(argv, 0);
  const char* stem = kelpanto::rexx::argumentText(argv, 1);
  bool ok = false;
  try {
    MessageInfo info;
    ReadOptions options;
    options.wantMsgId = options.wantProgramId = false;
    // Without a stem there is nowhere to put the answer: nothing is read.
    if (stem != nullptr &&
        kelpanto::msgbase::readMessageInfo(file, &info, options) == ReadStatus::ok) {
      static constexpr const char* kTails[] = {"TO", "FROM", "SUBJ", "ATO", "AFROM", "ATTR"};
      std::string dest = addressText(info.dest);
      std::string orig = addressText(info.orig);
      std::string letters = kelpanto::msgbase::lettersFromBits(info.bits);
      const std::string_view values[] = {info.toName, info.fromName, info.subject,
                                         dest,        orig,          letters};
      kelpanto::rexx::setStemVariables(stem, kTails, values);
      ok = true;
    }
  } catch (...) {
    ok = false;
  }
  return kelpanto::rexx::setResult(result, ok ? "OK" : "ERROR");
}
