// kelpanto info, list, export and maxmsg: reading a netmail folder.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "command.h"
#include "json_writer.h"
#include "msgbase/message_reader.h"
#include "msgbase/numbering.h"
#include "msgbase/stored_message.h"
#include "msgbase/text_export.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace kelpanto::cli {

namespace {

using msgbase::MessageView;
using msgbase::ReadStatus;

// One message's header data, as RxKelMsgInfo and KELMSGINFO give them.
struct MessageData {
  std::string to, from, subject, dest, orig, attributes, msgId, programId;
};

std::string addressText(const msgbase::FtnAddress& address) {
  return std::string(address.text().view());
}

// Why the file named as a message is none: missing, a folder or no regular
// file; empty when it is a regular file, whose data is then in info.
std::string notAMessageFile(const std::string& file, platform::FileStatus* info) {
  int rc = platform::operations().statPath(file.c_str(), info);
  if (rc < 0) return reasonFor(-rc);
  if (info->isDirectory) return "is a folder, not a message";
  if (!info->isRegular) return "not a regular file";
  return {};
}

std::string readReason(const std::string& file, ReadStatus status) {
  if (status == ReadStatus::noMemory) return "out of memory";
  platform::FileStatus info;
  if (std::string reason = notAMessageFile(file, &info); !reason.empty()) return reason;
  if (info.size < msgbase::kHeaderSize) return "shorter than a message header (190 bytes)";
  if ((info.permissions & 0222) == 0)
    return "read-only; messages are read only where they could be updated, as RxKelMsgInfo does";
  return "cannot be opened for reading and writing";
}

bool readMessage(const std::string& file, std::uint16_t zone, MessageData* data,
                 std::string* reason) {
  MessageView view;
  msgbase::ReadOptions options;
  options.defaultZone = zone;
  ReadStatus status = msgbase::readMessageView(file.c_str(), &view, options);
  if (status != ReadStatus::ok) {
    *reason = readReason(file, status);
    return false;
  }
  data->to = view.toName;
  data->from = view.fromName;
  data->subject = view.subject;
  data->dest = addressText(view.dest);
  data->orig = addressText(view.orig);
  char letters[msgbase::kMaxLetters];
  data->attributes.assign(letters, msgbase::writeLetters(view.bits, letters));
  data->msgId = view.msgId;
  data->programId = view.programId;
  return true;
}

void addMessageFields(JsonObject& object, const MessageData& data) {
  object.add("to", data.to)
      .add("from", data.from)
      .add("subject", data.subject)
      .add("dest", data.dest)
      .add("orig", data.orig)
      .add("attributes", data.attributes)
      .add("msgid", data.msgId)
      .add("pid", data.programId);
}

// Text output keeps one value a line: a line end or tab inside a name would
// break the lines apart, so those become blanks there (JSON keeps them).
std::string oneLine(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  return out;
}

// ---- info ------------------------------------------------------------------

constexpr Option kInfoOptions[] = {
    {"json", 'j', nullptr, "one JSON object per line for each message"},
    {"zone", 0, "Z", "zone of messages without INTL (default: KELPANTO_ZONE)"},
};

// The zone a message without INTL line is read in: --zone, else the
// system's own as the REXX functions take it. False for a --zone that is no
// zone (1 to 32767).
bool zoneToRead(const Arguments& arguments, std::uint16_t* zone) {
  *zone = msgbase::systemZone();
  if (!arguments.has("zone")) return true;
  *zone = msgbase::readZoneNumber(arguments.value("zone").c_str());
  return *zone != 0;
}

constexpr char kBadZone[] = "--zone takes a zone number from 1 to 32767";

constexpr char kInfoDescription[] =
    "Prints the header data of each stored message: the file, to, from, subject,\n"
    "dest and orig addresses (zones and points from the kludge lines), the\n"
    "attribute letters, the MSGID and PID texts, one \"name: value\" line each,\n"
    "with an empty line between messages. The values are those RxKelMsgInfo and\n"
    "KELMSGINFO give. A message without INTL line is read in the system's zone:\n"
    "--zone Z, else $KELPANTO_ZONE (1 to 32767), else 2. With --json: one object\n"
    "a line with the keys file, to, from, subject, dest, orig, attributes, msgid\n"
    "and pid; bytes from 0x80 up are written as \\u0080 to \\u00ff (the text as\n"
    "Latin-1), so nothing is lost.\n"
    "\n"
    "A message that cannot be read is reported on standard error and the others\n"
    "are still printed; the exit status is then 1.\n";

int runInfo(const Command& command, Arguments& arguments) {
  if (arguments.operands.empty()) return usageError(command, "no message file given");
  std::uint16_t zone;
  if (!zoneToRead(arguments, &zone)) return usageError(command, kBadZone);
  bool json = arguments.has("json");
  int status = kDone;
  bool first = true;
  for (const std::string& file : arguments.operands) {
    MessageData data;
    std::string reason;
    if (!readMessage(file, zone, &data, &reason)) {
      status = fail(command, file, reason);
      continue;
    }
    if (json) {
      JsonObject object;
      object.add("file", file);
      addMessageFields(object, data);
      printJsonLine(object);
      continue;
    }
    if (!first) printLine("");
    first = false;
    const std::pair<const char*, const std::string*> lines[] = {{"file", &file},
                                                                {"to", &data.to},
                                                                {"from", &data.from},
                                                                {"subject", &data.subject},
                                                                {"dest", &data.dest},
                                                                {"orig", &data.orig},
                                                                {"attributes", &data.attributes},
                                                                {"msgid", &data.msgId},
                                                                {"pid", &data.programId}};
    for (const auto& [name, value] : lines) printLine(std::string(name) + ": " + oneLine(*value));
  }
  return status;
}

// ---- list ------------------------------------------------------------------

constexpr char kListDescription[] =
    "Lists the messages of a netmail folder in number order, one line each:\n"
    "number, from, to, subject and attribute letters, separated by tabs (for\n"
    "cut -f and awk -F'\\t'). With --json: one object a line with the keys\n"
    "number, file, to, from, subject, dest, orig, attributes, msgid and pid.\n"
    "The messages are the N.msg files that RxKelMaxMsg counts; --zone as for\n"
    "info. A message that cannot be read is reported on standard error and the\n"
    "exit status is 1.\n";

struct Numbered {
  std::int32_t number;
  std::string name;
};

int runList(const Command& command, Arguments& arguments) {
  if (arguments.operands.size() != 1)
    return usageError(command, arguments.operands.empty() ? "no message folder given"
                                                          : "only one folder can be given");
  const std::string& folder = arguments.operands[0];
  std::uint16_t zone;
  if (!zoneToRead(arguments, &zone)) return usageError(command, kBadZone);
  std::vector<Numbered> found;
  auto visit = [](void* context, const char* name, bool isDirectory) {
    std::int32_t number;
    if (!isDirectory && msgbase::hasMsgExtension(name) &&
        msgbase::scanMessageNumber(name, &number) && number > 0)
      static_cast<std::vector<Numbered>*>(context)->push_back({number, name});
    return true;
  };
  if (platform::operations().listDirectory(folder.empty() ? "." : folder.c_str(), visit, &found) <
      0)
    return fail(command, folder, folderProblem(folder));
  std::sort(found.begin(), found.end(), [](const Numbered& a, const Numbered& b) {
    return a.number != b.number ? a.number < b.number : a.name < b.name;
  });

  bool json = arguments.has("json");
  int status = kDone;
  for (const Numbered& entry : found) {
    std::string file = platform::joinPath(folder, entry.name);
    MessageData data;
    std::string reason;
    if (!readMessage(file, zone, &data, &reason)) {
      status = fail(command, file, reason);
      continue;
    }
    if (json) {
      JsonObject object;
      object.add("number", std::int64_t{entry.number}).add("file", file);
      addMessageFields(object, data);
      printJsonLine(object);
    } else {
      printLine(std::to_string(entry.number) + "\t" + oneLine(data.from) + "\t" + oneLine(data.to) +
                "\t" + oneLine(data.subject) + "\t" + data.attributes);
    }
  }
  return status;
}

// ---- export ----------------------------------------------------------------

constexpr Option kExportOptions[] = {
    {"kludges", 'k', nullptr, "keep the kludge lines (they begin with byte 0x01)"},
    {"lf", 0, nullptr, "LF line ends and no closing NUL, for Unix tools"},
};

constexpr char kExportDescription[] =
    "Writes the text of a stored message to OUTFILE, or to standard output\n"
    "without one. As RxKelWriteMsgToFile writes it: the header left out, kludge\n"
    "lines left out unless --kludges, every line ending in CR LF, and the body's\n"
    "closing NUL byte copied; the output is byte for byte the same. With --lf\n"
    "the lines end in LF alone and the text stops at the body's NUL, so grep,\n"
    "wc and diff see an ordinary Unix text file. An OUTFILE that exists is\n"
    "replaced. A MESSAGE that is missing or no regular file leaves OUTFILE as\n"
    "it was; an export that fails on the way removes OUTFILE, so that no part\n"
    "of a text remains.\n";

int runExport(const Command& command, Arguments& arguments) {
  if (arguments.operands.empty() || arguments.operands.size() > 2)
    return usageError(command,
                      arguments.operands.empty() ? "no message file given" : "too many arguments");
  const std::string& message = arguments.operands[0];
  bool kludges = arguments.has("kludges");
  bool unixText = arguments.has("lf");
  // Reading the message first gives the reason when it cannot be exported.
  platform::FileStatus info;
  if (std::string reason = notAMessageFile(message, &info); !reason.empty())
    return fail(command, message, reason);

  // An output name that holds a device, a pipe or a folder is no text file
  // to write; it is left as it is.
  if (arguments.operands.size() == 2) {
    const std::string& out = arguments.operands[1];
    platform::FileStatus existing;
    if (platform::operations().statPath(out.c_str(), &existing) == 0 && !existing.isRegular &&
        !existing.isSymbolicLink)
      return fail(command, out,
                  existing.isDirectory ? "is a folder; it was left as it is"
                                       : "is not a regular file (a device or a pipe); it was left "
                                         "as it is");
  }

  if (arguments.operands.size() == 2 && !unixText) {
    const std::string& out = arguments.operands[1];
    if (msgbase::exportMessageText(message.c_str(), out.c_str(), kludges) !=
        msgbase::ExportStatus::ok)
      return fail(command, out, "cannot be written (no file was left)");
    return kDone;
  }
  std::fflush(stdout);
  if (arguments.operands.size() == 2) {
    // A Unix text into a file: the file is written through a descriptor.
    const std::string& out = arguments.operands[1];
    int fd =
        platform::operations().openFile(out.c_str(), platform::OpenMode::createOrTruncate, 0666);
    if (fd < 0) return fail(command, out, reasonFor(-fd));
    bool ok = msgbase::exportMessageTextTo(message.c_str(), fd, kludges, true) ==
              msgbase::ExportStatus::ok;
    if (platform::operations().closeFile(fd) < 0) ok = false;
    if (!ok) {
      platform::operations().removeFile(out.c_str());
      return fail(command, out, "cannot be written (no file was left)");
    }
    return kDone;
  }
  if (msgbase::exportMessageTextTo(message.c_str(), 1, kludges, unixText) !=
      msgbase::ExportStatus::ok)
    return fail(command, message, "cannot be read, or standard output cannot be written");
  return kDone;
}

// ---- maxmsg ----------------------------------------------------------------

constexpr char kMaxMsgDescription[] =
    "Prints the highest message number N of the N.msg files in FOLDER, as\n"
    "RxKelMaxMsg answers it: 0 when there is none. A folder that cannot be read\n"
    "prints nothing and exits 1 with the reason (RxKelMaxMsg answers -1).\n";

int runMaxMsg(const Command& command, Arguments& arguments) {
  if (arguments.operands.size() != 1)
    return usageError(command, arguments.operands.empty() ? "no message folder given"
                                                          : "only one folder can be given");
  const std::string& folder = arguments.operands[0];
  std::int32_t highest = msgbase::highestMessageNumber(folder.c_str());
  if (highest < 0) return fail(command, folder, folderProblem(folder));
  printLine(std::to_string(highest));
  return kDone;
}

}  // namespace

const Command kInfoCommand = {"info",
                              "[--json] [--zone Z] MESSAGE...",
                              "header data of stored messages",
                              kInfoDescription,
                              kInfoOptions,
                              runInfo,
                              nullptr};
const Command kListCommand = {"list",
                              "[--json] [--zone Z] FOLDER",
                              "the messages of a netmail folder",
                              kListDescription,
                              kInfoOptions,
                              runList,
                              nullptr};
const Command kExportCommand = {"export",
                                "[--kludges] [--lf] MESSAGE [OUTFILE]",
                                "the text of a message, as a text file",
                                kExportDescription,
                                kExportOptions,
                                runExport,
                                nullptr};
const Command kMaxMsgCommand = {
    "maxmsg",  "FOLDER", "the highest message number of a folder", kMaxMsgDescription, {},
    runMaxMsg, nullptr};

}  // namespace kelpanto::cli
