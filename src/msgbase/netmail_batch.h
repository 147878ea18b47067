// Writing many netmail messages into one folder, as a robot or a gateway
// answering a batch does. The single call numbers every message from a fresh
// scan of the folder, which costs a full directory read per message; a batch
// reads the folder once and then numbers upward, creating each file
// exclusively, as a tosser does when it opens an area.
#pragma once

#include <cstdint>
#include <string>

#include "msgbase/netmail_parts.h"
#include "msgbase/netmail_writer.h"

namespace kelpanto::msgbase {

class NetmailBatch {
 public:
  // The folder is read when the first message is written, not here.
  explicit NetmailBatch(std::string directory);

  // Writes one message into the batch's folder (request.directory is not
  // looked at) and puts its path in *path. The file holds exactly the bytes
  // the single call would write for the same request, apart from its number
  // and MSGID serial. A number taken by someone else since the scan (or any
  // entry of that name) is passed over; nothing is ever replaced. A failed
  // message uses up no number and no serial, and the batch goes on.
  NetmailStatus send(const NetmailRequest& request, std::string* path, int* error = nullptr);

  // No message of the batch takes a number below lowest. A tosser that keeps
  // its high-water record in 1.msg gets the batch started at 2 this way.
  void setLowestNumber(std::int64_t lowest) { lowestNumber_ = lowest; }

 private:
  std::string directory_;
  std::string prefix_;
  std::int64_t nextNumber_ = 0;  // 0 until the folder has been read
  std::int64_t lowestNumber_ = 1;
};

}  // namespace kelpanto::msgbase
