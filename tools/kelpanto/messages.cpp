// kelpanto info, list, export and maxmsg: reading a netmail folder.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "command.h"
#include "json_writer.h"
#include "message_file.h"
#include "msgbase/message_reader.h"
#include "msgbase/numbering.h"
#include "msgbase/stored_message.h"
#include "msgbase/text_export.h"
#include "platform/file_handle.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "terminal_text.h"

namespace kelpanto::cli {

namespace {

using msgbase::MessageView;
using msgbase::ReadStatus;

// One message's header data, as RxKelMsgInfo and KELMSGINFO give them.
struct MessageData {
  std::string to, from, subject, dest, orig, attributes, msgId, programId;
};

// The string is built within the same expression that calls text(), so the result owns its
// characters even if text() gives a temporary.
std::string addressText(const msgbase::FtnAddress& address) {
  return std::string(address.text().view());
}

// Used by readMessage and by runExport. The 190 is plain text here and does not follow
// msgbase::kHeaderSize, which is what both compare the size with.
constexpr char kShortMessage[] = "shorter than a message header (190 bytes)";

// The zone a message without INTL line is read in: --zone, else the
// system's own as the REXX functions take it. False for a --zone that is no
// zone (1 to 32767).
bool zoneToRead(const Arguments& arguments, std::uint16_t* zone) {
  *zone = msgbase::systemZone();
  if (!arguments.has("zone")) return true;
  *zone = msgbase::readZoneNumber(arguments.value("zone").c_str());
  // A refused --zone leaves 0 in *zone, not the system's zone set above, so a caller must look at
  // the result before it uses the number. With --zone 21 the result is 21 whatever the system's
  // zone is.
  return *zone != 0;
}

constexpr char kBadZone[] = "--zone takes a zone number from 1 to 32767";

// Opens the file through openMessageFile, decodes it from the open descriptor and copies the
// fields into *data. On false *reason says why and *data is untouched; on true *reason is empty.
// The zone must have been checked before, since the result of zoneToRead is not looked at here.
bool readMessage(const std::string& file, const Arguments& arguments, MessageData* data,
                 std::string* reason) {
  platform::FileHandle handle;
  platform::FileStatus status;
  *reason = openMessageFile(file, arguments.has("follow"), &handle, &status);
  if (!reason->empty()) return false;
  MessageView view;
  msgbase::ReadOptions options;
  zoneToRead(arguments, &options.defaultZone);  // checked before the first message
  // Reading goes by the descriptor and not by the name again, so what is decoded is the file whose
  // kind openMessageFile checked.
  ReadStatus read = msgbase::readMessageFrom(handle.fd(), &view, options);
  // The size serves only to explain a failure. A file of 100 bytes that was refused is called
  // shorter than a header, one of 500 bytes "cannot be read"; running out of memory is named
  // first, as it says nothing about the file.
  if (read != ReadStatus::ok) {
    *reason = read == ReadStatus::noMemory         ? "out of memory"
              : status.size < msgbase::kHeaderSize ? kShortMessage
                                                   : "cannot be read";
    return false;
  }
  // The view is local to this call, so each field is copied into a string of *data that outlives
  // it.
  data->to = view.toName;
  data->from = view.fromName;
  data->subject = view.subject;
  data->dest = addressText(view.dest);
  data->orig = addressText(view.orig);
  char letters[msgbase::kMaxLetters];
  // writeLetters fills the buffer and returns the count, and both arguments are evaluated before
  // assign copies anything. The count sets the length, so no closing NUL is needed in the buffer.
  data->attributes.assign(letters, msgbase::writeLetters(view.bits, letters));
  data->msgId = view.msgId;
  data->programId = view.programId;
  return true;
}

// Adds the keys that info and list have in common. The caller adds "number" and "file" before, as
// the object is built in the order of the calls. Scripts read these key names, and the two help
// texts list them.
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

// A message named on the command line (info) or found in a folder (list,
// which gives its number).
struct Entry {
  // For info the operand as it was typed. For list first the bare name found in the folder, then,
  // after sorting, the path that can be opened.
  std::string file;
  // Stays 0 for info, where it is never printed; list takes only numbers above 0.
  std::int32_t number = 0;
};

// Chooses the form of the text output. With --json its one effect is that list's objects begin
// with a "number" key.
enum class Layout {
  info,  // "name: value" lines, an empty line between messages
  list,  // one tab-separated line a message
};

// Prints one message as text; first is true until a message has been printed and matters only to
// the info layout. In the list layout the names and the subject go through terminalText, which
// shows a tab or line end as a blank. A subject holding a tab therefore still gives a line of five
// fields with four tabs.
void printText(Layout layout, const Entry& entry, const MessageData& data, bool first) {
  if (layout == Layout::list) {
    printLine(std::to_string(entry.number) + "\t" + terminalText(data.from) + "\t" +
              terminalText(data.to) + "\t" + terminalText(data.subject) + "\t" + data.attributes);
    return;
  }
  if (!first) printLine("");
  // The table points to the strings of entry and data and copies none of them; both outlive the
  // loop below. Its order is the order of the printed lines.
  const std::pair<const char*, const std::string*> lines[] = {{"file", &entry.file},
                                                              {"to", &data.to},
                                                              {"from", &data.from},
                                                              {"subject", &data.subject},
                                                              {"dest", &data.dest},
                                                              {"orig", &data.orig},
                                                              {"attributes", &data.attributes},
                                                              {"msgid", &data.msgId},
                                                              {"pid", &data.programId}};
  for (const auto& [name, value] : lines)
    printLine(std::string(name) + ": " + terminalText(*value));
}

// The one loop of info and list: each message read and printed in turn; one
// that cannot be read is reported on standard error and the rest go on.
int printMessages(const Command& command, const Arguments& arguments,
                  const std::vector<Entry>& entries, Layout layout) {
  bool json = arguments.has("json");
  // Goes from kDone to what fail returns and is never set back, so one unreadable message among
  // three makes the whole command fail although the other two are printed.
  int status = kDone;
  bool first = true;
  for (const Entry& entry : entries) {
    // A new object for each message, so no field of the one before can show up in this one.
    MessageData data;
    std::string reason;
    if (!readMessage(entry.file, arguments, &data, &reason)) {
      status = fail(command, terminalText(entry.file), reason);
      continue;
    }
    if (json) {
      JsonObject object;
      if (layout == Layout::list) object.add("number", std::int64_t{entry.number});
      object.add("file", entry.file);
      addMessageFields(object, data);
      printJsonLine(object);
    } else {
      printText(layout, entry, data, first);
    }
    // Reached only after a message was printed, since a failed one has gone on to the next entry.
    // If the first of two files cannot be read, the second is still the first one printed and gets
    // no empty line before it.
    first = false;
  }
  return status;
}

// ---- info ------------------------------------------------------------------

constexpr Option kInfoOptions[] = {
    {"json", 'j', nullptr, "one JSON object per line for each message"},
    {"follow", 0, nullptr, "follow symbolic links wherever they lead"},
    {"zone", 0, "Z", "zone without INTL (default $KELPANTO_ZONE, else 2)"},
};

// The keys and line names given here are written by hand and must be kept in step with printText
// and addMessageFields. The part on links and devices describes what openMessageFile does.
constexpr char kInfoDescription[] =
    "Prints the header data of each stored message: the file, to, from, subject,\n"
    "dest and orig addresses (zones and points from the kludge lines), the\n"
    "attribute letters, the MSGID and PID texts, one \"name: value\" line each,\n"
    "with an empty line between messages. The values are those RxKelMsgInfo and\n"
    "KELMSGINFO give; a message without INTL line is read in the system's zone:\n"
    "--zone Z, else $KELPANTO_ZONE (1 to 32767), else 2. Control bytes are\n"
    "shown as \\x1b and the like (CR, LF and tab as blanks), so a name cannot\n"
    "work on the terminal. With --json: one object a line with the keys file,\n"
    "to, from, subject, dest, orig, attributes, msgid and pid; bytes from 0x80\n"
    "up are written as \\u0080 to \\u00ff (the text as Latin-1), so nothing is\n"
    "lost.\n"
    "\n"
    "Messages are opened for reading only, so a file that may be read but not\n"
    "written is read too. A symbolic link is followed only to another file of\n"
    "its own folder, unless --follow is given; a device, a FIFO or a folder is\n"
    "never opened. A message that cannot be read is reported on standard error\n"
    "and the others are still printed; the exit status is then 1.\n";

// Takes the files in the order of the command line and does not sort them or drop duplicates: a
// file named twice is printed twice.
int runInfo(const Command& command, Arguments& arguments) {
  if (arguments.operands.empty()) return usageError(command, "no message file given");
  // A bad zone is wrong usage and ends the command before anything is printed. The value itself is
  // dropped, because readMessage works it out again for each message; this check is what allows it
  // to ignore the result there.
  if (std::uint16_t zone; !zoneToRead(arguments, &zone)) return usageError(command, kBadZone);
  std::vector<Entry> entries;
  for (const std::string& file : arguments.operands) entries.push_back({file});
  return printMessages(command, arguments, entries, Layout::info);
}

// ---- list ------------------------------------------------------------------

constexpr char kListDescription[] =
    "Lists the messages of a netmail folder in number order, one line each:\n"
    "number, from, to, subject and attribute letters, separated by tabs (for\n"
    "cut -f and awk -F'\\t'), control bytes shown as in info. With --json: one\n"
    "object a line with the keys number, file, to, from, subject, dest, orig,\n"
    "attributes, msgid and pid. The messages are the N.msg files that\n"
    "RxKelMaxMsg counts, read as info reads them: a link out of the folder is\n"
    "not read without --follow; --zone as for info. A message that cannot be\n"
    "read is reported on standard error and the exit status is 1.\n";

// Collects the numbered messages of the folder, sorts them, turns their names into paths and hands
// them to the loop that info uses. A folder without messages prints nothing and succeeds.
int runList(const Command& command, Arguments& arguments) {
  if (arguments.operands.size() != 1)
    return usageError(command, arguments.operands.empty() ? "no message folder given"
                                                          : "only one folder can be given");
  if (std::uint16_t zone; !zoneToRead(arguments, &zone)) return usageError(command, kBadZone);
  const std::string& folder = arguments.operands[0];
  std::vector<Entry> found;
  // The lambda captures nothing and gets the vector through context, which is the &found passed to
  // listDirectory. It returns true for skipped entries as well as for those it keeps.
  auto visit = [](void* context, const char* name, bool isDirectory) {
    // Has no value until scanMessageNumber has succeeded, so the test for number > 0 must stay
    // last in the condition. That test leaves out 0.msg.
    std::int32_t number;
    if (!isDirectory && msgbase::hasMsgExtension(name) &&
        msgbase::scanMessageNumber(name, &number) && number > 0)
      static_cast<std::vector<Entry>*>(context)->push_back({name, number});
    return true;
  };
  // An empty operand is listed as the current folder. A negative result ends the command before
  // the first line is printed, even if some entries were found by then.
  if (platform::operations().listDirectory(folder.empty() ? "." : folder.c_str(), visit, &found) <
      0)
    return fail(command, folder, folderProblem(folder));
  // A directory gives its entries in no useful order, and sorting by name would put 10.msg before
  // 2.msg, so the number decides. Where two names give the same number the name does, which keeps
  // the output the same from run to run.
  std::sort(found.begin(), found.end(), [](const Entry& a, const Entry& b) {
    return a.number != b.number ? a.number < b.number : a.file < b.file;
  });
  // The visitor stored bare names, which would be looked up in the current folder; from here on
  // they carry the folder's path. That path is also what the "file" key and the error messages
  // show.
  for (Entry& entry : found) entry.file = platform::joinPath(folder, entry.file);
  return printMessages(command, arguments, found, Layout::list);
}

// ---- export ----------------------------------------------------------------

constexpr Option kExportOptions[] = {
    {"kludges", 'k', nullptr, "keep the kludge lines (they begin with byte 0x01)"},
    {"lf", 0, nullptr, "LF line ends and no closing NUL, for Unix tools"},
    {"follow", 0, nullptr, "follow a symbolic link MESSAGE wherever it leads"},
};

// The promises about OUTFILE rest on the order of steps in runExport: whatever leaves it as it was
// is checked before the file is opened for writing.
constexpr char kExportDescription[] =
    "Writes the text of a stored message to OUTFILE, or to standard output\n"
    "without one. As RxKelWriteMsgToFile writes it: the header left out, kludge\n"
    "lines left out unless --kludges, every line ending in CR LF, and the body's\n"
    "closing NUL byte copied; the output is byte for byte the same. With --lf\n"
    "the lines end in LF alone and the text stops at the body's NUL, so grep,\n"
    "wc and diff see an ordinary Unix text file. An OUTFILE that exists is\n"
    "replaced. MESSAGE is opened as info opens it. A MESSAGE that cannot be\n"
    "read, is shorter than a message header, or is OUTFILE itself (by any name:\n"
    "a hard or symbolic link too), and an OUTFILE that is a folder, a device or\n"
    "a pipe (or a link to one), leave OUTFILE as it was; an export that fails on\n"
    "the way removes OUTFILE, so that no part of a text remains.\n";

// Whether the descriptor is the message's own file.
bool isMessage(int fd, const platform::FileStatus& message) {
  // If the status cannot be had, the answer is false and the export goes on; a descriptor that
  // cannot be written then shows up as a failed export.
  platform::FileStatus status;
  return platform::operations().statFile(fd, &status) == 0 && platform::isSameFile(status, message);
}

// Why OUTFILE is not written, or empty when it may be.
std::string outputProblem(const std::string& out, const platform::FileStatus& message) {
  platform::FileStatus existing;
  // A failure here is taken as "no such file yet". Any other cause, such as a folder that may not
  // be searched, is left for the opening of OUTFILE to report. The status is that of a link's
  // target, so a symbolic link to the message is recognised below.
  if (platform::operations().statTarget(out.c_str(), &existing) < 0) return {};
  if (platform::isSameFile(existing, message)) return "is the message itself; it was left as it is";
  if (existing.isDirectory) return "is a folder; it was left as it is";
  // This matters for the failure path too: a failed export removes OUTFILE by its name, which for
  // a device or a pipe would take away the entry itself.
  if (!existing.isRegular)
    return "is not a regular file (a device or a pipe); it was left as it is";
  return {};
}

// Checks the message first, then the output, and only then opens the output, because opening it
// empties it. With one operand the text goes to standard output, with two to the second one.
int runExport(const Command& command, Arguments& arguments) {
  if (arguments.operands.empty() || arguments.operands.size() > 2)
    return usageError(command,
                      arguments.operands.empty() ? "no message file given" : "too many arguments");
  const std::string& message = arguments.operands[0];
  bool kludges = arguments.has("kludges");
  bool unixText = arguments.has("lf");
  // The message is opened and checked before the output is touched.
  platform::FileHandle in;
  // The status of the opened message, used twice: its size is held against the header's, and its
  // identity against that of the output.
  platform::FileStatus info;
  if (std::string reason = openMessageFile(message, arguments.has("follow"), &in, &info);
      !reason.empty())
    return fail(command, terminalText(message), reason);
  if (info.size < msgbase::kHeaderSize)
    return fail(command, terminalText(message),
                std::string(kShortMessage) + "; nothing was written");

  // The text is written to descriptor 1 directly, past the buffer of stdio. Anything still in that
  // buffer would otherwise come out after it.
  std::fflush(stdout);
  if (arguments.operands.size() == 1) {
    // "export 1.msg >> 1.msg" would read what it writes for as long as the
    // disk holds out.
    if (isMessage(1, info))
      return fail(command, "standard output", "is the message itself; nothing was written");
    // The stream's error flag, which main looks at, knows nothing of writes made to the
    // descriptor, so a failure has to be reported from here. What was already written cannot be
    // taken back.
    if (msgbase::exportMessageTextBetween(in.fd(), 1, kludges, unixText) !=
        msgbase::ExportStatus::ok)
      return fail(command, terminalText(message),
                  "cannot be read, or standard output cannot be written");
    return kDone;
  }
  const std::string& out = arguments.operands[1];
  // Must come before the opening below: if OUTFILE were the message, truncating it would destroy
  // the text before it was read.
  if (std::string reason = outputProblem(out, info); !reason.empty())
    return fail(command, terminalText(out), reason);
  // From here on the old content of OUTFILE is gone, even if the export fails. The umask takes its
  // bits from 0666, as for any newly created file.
  platform::FileHandle output(out.c_str(), platform::OpenMode::createOrTruncate, 0666);
  // When the opening fails, fd() holds the negative error number, which reasonFor wants as a
  // positive one.
  if (!output.isOpen())
    return fail(command, terminalText(out), "cannot be written: " + reasonFor(-output.fd()));
  bool ok = msgbase::exportMessageTextBetween(in.fd(), output.fd(), kludges, unixText) ==
            msgbase::ExportStatus::ok;
  // Some file systems report a full disk or an exceeded quota only at the close, so its result
  // counts as much as that of the writes.
  if (output.close() < 0) ok = false;
  if (!ok) {
    platform::operations().removeFile(out.c_str());
    return fail(command, terminalText(out), "cannot be written (no file was left)");
  }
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
  // Negative for a folder that cannot be read, 0 for one without messages. The second is a proper
  // answer: "0" is printed and the status is kDone.
  std::int32_t highest = msgbase::highestMessageNumber(folder.c_str());
  if (highest < 0) return fail(command, folder, folderProblem(folder));
  printLine(std::to_string(highest));
  return kDone;
}

}  // namespace

const Command kInfoCommand = {"info",
                              "[--json] [--follow] [--zone Z] MESSAGE...",
                              "header data of stored messages",
                              kInfoDescription,
                              kInfoOptions,
                              runInfo,
                              nullptr};
// Shares the options of info, so an option added there is accepted and shown by list as well.
const Command kListCommand = {"list",
                              "[--json] [--follow] [--zone Z] FOLDER",
                              "the messages of a netmail folder",
                              kListDescription,
                              kInfoOptions,
                              runList,
                              nullptr};
const Command kExportCommand = {"export",
                                "[--kludges] [--lf] [--follow] MESSAGE [OUTFILE]",
                                "the text of a message, as a text file",
                                kExportDescription,
                                kExportOptions,
                                runExport,
                                nullptr};
const Command kMaxMsgCommand = {
    "maxmsg",  "FOLDER", "the highest message number of a folder", kMaxMsgDescription, {},
    runMaxMsg, nullptr};

}  // namespace kelpanto::cli
