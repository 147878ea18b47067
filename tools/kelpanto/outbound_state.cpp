// kelpanto outbound: what waits in binkd's outbound, node by node, and in
// words why it has not left.
#include "outbound/outbound_state.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "command.h"
#include "json_writer.h"
#include "outbound_target.h"
#include "platform/platform.h"
#include "terminal_text.h"

namespace kelpanto::cli {

namespace {

constexpr Option kOptions[] = {
    {"json", 'j', nullptr, "one JSON object per node"},
    KELPANTO_OUTBOUND_OPTIONS,
};

constexpr char kDescription[] =
    "Lists each node of the outbound with anything queued, held or flagged, one\n"
    "a line: its address, the flavours present (I C D F H, highest first), the\n"
    "files not yet sent and their size, the bytes of netmail packets, and why\n"
    "nothing has left: busy (a program holds the node's flag), a call in\n"
    "progress, held until a time (binkd's .hld), failed N times with binkd's\n"
    "last error (its .try), on hold (waits for the node to call), or no files\n"
    "(a poll only). A node whose last session was good is never reported as\n"
    "failed. Without --outbound, every outbound of binkd's configuration is\n"
    "read. With --json each line is an object with the keys address,\n"
    "flavours, files, bytes, mail, busy (true or false), helduntil (UNIX time\n"
    "or null), tries and error (the names of RxKelOutbound's stem) and why,\n"
    "the reasons in words.\n";

// Local time with each part padded by zeros, so five past seven reads 07:05:00. If the platform
// cannot convert the value, the plain number of seconds is shown in its place.
std::string timeText(std::int64_t seconds) {
  platform::LocalTime t;
  if (!platform::operations().localTime(seconds, &t)) return std::to_string(seconds);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  return text;
}

// Collects all reasons that apply, not just the first, so a node can be both held and failed. The
// list is never empty: when nothing else fits, it says that the node waits for the next call.
std::vector<std::string> reasons(const outbound::NodeState& node) {
  std::vector<std::string> why;
  std::string failure = outbound::lastFailure(node.calls);
  if (node.busy) why.push_back("busy: a program holds the node's flag");
  if (node.calling) why.push_back("a call is in progress");
  if (node.heldUntil > 0) why.push_back("held until " + timeText(node.heldUntil));
  // The count decides the wording where there is one, with "1 time" in the singular. The other
  // branch is for a failure text that comes without a count of failed calls.
  if (node.calls.failedCalls > 0)
    why.push_back("failed " + std::to_string(node.calls.failedCalls) +
                  (node.calls.failedCalls == 1 ? " time" : " times") + ", last error: " + failure);
  else if (!failure.empty())
    why.push_back("the last calls failed, last error: " + failure);
  // The comparison is with the whole string on purpose: hold is a reason only when it is the sole
  // flavour. With "DH" the direct part can still leave, so the node is not reported as on hold.
  if (node.flavours == "H") why.push_back("on hold: waits for the node to call");
  // Files, netmail and a file request must all be missing before the node counts as a mere poll.
  if (node.files == 0 && node.mailBytes == 0 && !node.request)
    why.push_back("no files (a poll only)");
  if (why.empty()) why.push_back("waits for binkd's next call");
  return why;
}

// The separator goes in only once there is some text, so none stands at the start or the end.
std::string join(const std::vector<std::string>& parts, const char* between) {
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) text += between;
    text += part;
  }
  return text;
}

void printNode(const outbound::NodeState& node, bool json) {
  std::vector<std::string> why = reasons(node);
  std::string failure = outbound::lastFailure(node.calls);
  if (json) {
    JsonObject object;
    // The key busy is true for a call in progress as well, while why still tells the two apart.
    // helduntil goes in raw so that it is a bare number or null and not a quoted string.
    object.add("address", node.address.text().view())
        .add("flavours", node.flavours)
        .add("files", static_cast<std::int64_t>(node.files))
        .add("bytes", static_cast<std::int64_t>(node.bytes))
        .add("mail", static_cast<std::int64_t>(node.mailBytes))
        .add("busy", node.busy || node.calling)
        .addRaw("helduntil", node.heldUntil > 0 ? std::to_string(node.heldUntil) : "null")
        .add("tries", static_cast<std::int64_t>(node.calls.failedCalls))
        .add("error", failure)
        .add("why", why);
    printJsonLine(object);
    return;
  }
  // A node without flavours shows "-" so that the second column is never missing. A line can read
  // "2:5020/1 CD: 2 files, 300 bytes, mail 0 bytes: waits for binkd's next call".
  std::string line = std::string(node.address.text().view()) + " " +
                     (node.flavours.empty() ? "-" : node.flavours) + ": " +
                     std::to_string(node.files) + (node.files == 1 ? " file, " : " files, ") +
                     std::to_string(node.bytes) + " bytes, mail " + std::to_string(node.mailBytes) +
                     " bytes" + (node.request ? ", a file request" : "") + ": " + join(why, "; ");
  // binkd's last text holds what the remote system said.
  printLine(terminalText(line));
}

int runOutbound(const Command& command, Arguments& arguments) {
  if (!arguments.operands.empty()) return usageError(command, "no operands are taken");
  OutboundChoice choice;
  int status = choice.read(command, arguments);
  if (status >= 0) return status;
  // read left -1 here, its sign to go on; from now on the variable is the exit status.
  status = kDone;
  for (const outbound::Outbound& where : choice.all()) {
    std::vector<outbound::NodeState> nodes;
    // A domain of binkd's configuration whose folder was never made holds
    // nothing (Debian's sample configuration names one); a folder named on
    // the command line must be there.
    platform::FileStatus info;
    // Only a folder that does not exist is passed over, and only when the outbound came from the
    // configuration. Any other stat error goes on to readOutboundState, which decides whether the
    // folder can be read.
    if (!choice.given() && platform::operations().statPath(where.folder.c_str(), &info) == -ENOENT)
      continue;
    // An outbound that cannot be read does not stop the others from being listed, but the failure
    // stays in the exit status, as nothing sets it back to kDone.
    if (!outbound::readOutboundState(where, &nodes)) {
      status = fail(command, where.folder, folderProblem(where.folder));
      continue;
    }
    for (const outbound::NodeState& node : nodes) printNode(node, arguments.has("json"));
  }
  return status;
}

}  // namespace

const Command kOutboundCommand = {
    "outbound",  "[--json]", "what waits in binkd's outbound, and why", kDescription, kOptions,
    runOutbound, nullptr};

}  // namespace kelpanto::cli
