#include <cstring>
#include <string>
#include <string_view>

#include "kelpanto.h"
#include "msgbase/message_reader.h"
#include "rexx/frame.h"
#include "rexx/handlers.h"

namespace {

using kelpanto::msgbase::MessageView;
using kelpanto::msgbase::ReadOptions;
using kelpanto::msgbase::ReadStatus;

void put(char* buffer, std::string_view text) {
  if (buffer == nullptr) return;
  // An empty view may hold no pointer at all, which memcpy must not see.
  if (!text.empty()) std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = 0;
}

struct LetterText {
  char text[kelpanto::msgbase::kMaxLetters];
  std::size_t length;
  explicit LetterText(kelpanto::msgbase::MessageBits bits)
      : length(kelpanto::msgbase::writeLetters(bits, text)) {}
  std::string_view view() const { return {text, length}; }
};

// The reader's status is the export's result number.
static_assert(static_cast<int32_t>(ReadStatus::ok) == KELMSGINFO_READ);
static_assert(static_cast<int32_t>(ReadStatus::cannotOpen) == KELMSGINFO_CANNOT_OPEN);
static_assert(static_cast<int32_t>(ReadStatus::noMemory) == KELMSGINFO_NO_MEMORY);

}  // namespace

extern "C" int32_t KELMSGINFO(const char* fileName, char* toName, char* fromName, char* subject,
                              char* msgId, char* programId, char* destAddress, char* origAddress,
                              char* attributes) {
  try {
    MessageView view;
    ReadOptions options;
    options.defaultZone = kelpanto::msgbase::systemZone();
    options.wantMsgId = msgId != nullptr;
    options.wantProgramId = programId != nullptr;
    ReadStatus status = kelpanto::msgbase::readMessageView(fileName, &view, options);
    if (status != ReadStatus::ok) return static_cast<int32_t>(status);
    // Everything is worked out before the first buffer is touched.
    auto dest = view.dest.text();
    auto orig = view.orig.text();
    LetterText letters(view.bits);
    put(toName, view.toName);
    put(fromName, view.fromName);
    put(subject, view.subject);
    put(msgId, view.msgId);
    put(programId, view.programId);
    put(destAddress, dest.view());
    put(origAddress, orig.view());
    put(attributes, letters.view());
    return KELMSGINFO_READ;
  } catch (...) {
    return KELMSGINFO_NO_MEMORY;
  }
}

extern "C" unsigned long RXKELMSGINFO(const char*, unsigned long argc, RXSTRING* argv, const char*,
                                      RXSTRING* result) {
  if (argc != 2) return kelpanto::rexx::kIncorrectCall;
  const char* file = kelpanto::rexx::argumentText(argv, 0);
  const char* stem = kelpanto::rexx::argumentText(argv, 1);
  bool ok = false;
  try {
    MessageView view;
    ReadOptions options;
    options.defaultZone = kelpanto::msgbase::systemZone();
    options.wantMsgId = options.wantProgramId = false;
    // Without a stem there is nowhere to put the answer: nothing is read.
    if (stem != nullptr &&
        kelpanto::msgbase::readMessageView(file, &view, options) == ReadStatus::ok) {
      static constexpr const char* kTails[] = {"TO", "FROM", "SUBJ", "ATO", "AFROM", "ATTR"};
      auto dest = view.dest.text();
      auto orig = view.orig.text();
      LetterText letters(view.bits);
      const std::string_view values[] = {view.toName, view.fromName, view.subject,
                                         dest.view(), orig.view(),   letters.view()};
      ok = kelpanto::rexx::setStemVariables(stem, kTails, values);
    }
  } catch (...) {
    ok = false;
  }
  return kelpanto::rexx::setResult(result, ok ? "OK" : "ERROR");
}
