#include <functional>

#include "command.h"

namespace kelpanto::cli {

std::span<const Command> commands() {
  static const std::reference_wrapper<const Command> kTable[] = {
      kSendCommand,  kInfoCommand,    kListCommand,     kExportCommand,   kMaxMsgCommand,
      kPlaceCommand, kNodeCommand,    kNodeInfoCommand, kNodediffCommand, kCrc32Command,
      kMatchCommand, kSysInfoCommand, kVersionCommand, kAttachCommand,   kPollCommand,
      kRequestCommand, kOutboundCommand};
  static const std::vector<Command> kCommands(std::begin(kTable), std::end(kTable));
  return kCommands;
}

}  // namespace kelpanto::cli
