#include "msgbase/netmail_batch.h"

#include <utility>

#include "msgbase/numbering.h"
#include "platform/paths.h"

namespace kelpanto::msgbase {

NetmailBatch::NetmailBatch(std::string directory)
    : directory_(std::move(directory)), prefix_(platform::joinPath(directory_, "")) {}

NetmailStatus NetmailBatch::send(const NetmailRequest& request, std::string* path, int* error) {
  int ignored = 0;
  if (error == nullptr) error = &ignored;
  *error = 0;
  PreparedNetmail message;
  NetmailStatus prepared = prepareNetmail(request, &message);
  if (prepared != NetmailStatus::written) return prepared;

  // Taken as a single call takes it, so that batches and single calls on
  // any threads never share a serial; a message not written gives it back.
  MsgIdSerialClaim serial;
  std::string image = messageImage(request, message, serial.serial());
  // The one scan of the batch; from here on the numbers only go up, which
  // leaves the folder as single calls would when nobody else writes.
  if (nextNumber_ == 0) nextNumber_ = nextMessageNumber(directory_.c_str());
  if (nextNumber_ < lowestNumber_) nextNumber_ = lowestNumber_;
  std::int64_t number = nextNumber_;
  NetmailStatus stored = storeMessage(prefix_, &number, image, path, error);
  if (stored != NetmailStatus::written) return stored;
  serial.keep();
  nextNumber_ = number + 1;
  return NetmailStatus::written;
}

}  // namespace kelpanto::msgbase
