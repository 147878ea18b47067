// kelpanto send: one netmail, or a batch of them from JSON lines.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "command.h"
#include "json_reader.h"
#include "msgbase/ftn_address.h"
#include "msgbase/netmail_batch.h"
#include "msgbase/netmail_writer.h"
#include "platform/platform.h"
#include "standard_input.h"

namespace kelpanto::cli {

namespace {

using msgbase::BodySource;
using msgbase::NetmailBatch;
using msgbase::NetmailRequest;
using msgbase::NetmailStatus;

// Turns command line options, or one JSON object per input line, into netmail requests and prints
// the path of each message that gets written. runSend picks sendOne or sendBatch; both let
// fieldsFromOptions fill a Fields through the kKeys table, and sendBatch then lays the keys of
// each line over a copy of it. requestFor lends a Fields to NetmailBatch::send as plain C strings,
// so the Fields must outlive that call. sendBatch works in two passes and checks the whole input
// before the first send.
constexpr Option kOptions[] = {
    {"to", 't', "NAME", "the addressee (at most 35 characters are kept)"},
    {"from", 'f', "NAME", "the sender"},
    {"dest", 'd', "ADDRESS", "destination, zone:net/node[.point] (required)"},
    {"orig", 'o', "ADDRESS", "origin, zone:net/node[.point] (required)"},
    {"subject", 's', "TEXT", "the subject (at most 71 characters are kept)"},
    {"reply", 0, "ID", "text of the REPLY kludge line"},
    {"attributes", 'a', "LETTERS", "attribute letters, such as PL (see below)"},
    {"pid", 0, "TEXT", "text of the PID kludge line"},
    {"text", 0, "TEXT", "the message text itself"},
    {"text-file", 0, "FILE", "the message text from FILE; - is standard input"},
    {"convert-lf", 0, nullptr, "the text has Unix line ends: LF and CR LF become CR"},
    {"leave-1msg", 0, nullptr, "never write 1.msg: it stays free for a tosser's record"},
    {"batch", 'b', nullptr, "JSON lines on standard input, one message a line"},
};

constexpr char kDescription[] =
    "Writes a netmail message into FOLDER as the next N.msg, exactly as\n"
    "RxKelSendMail does, and prints its path. Nothing is ever replaced: a number\n"
    "taken meanwhile sends the message on to the next one.\n"
    "\n"
    "The text comes from --text, from --text-file (its first 364,100 bytes, the\n"
    "rest is not read) or is empty; it ends at its first NUL byte. Stored\n"
    "messages end their lines with CR: give --convert-lf for a text written\n"
    "with Unix line ends. Standard input is read only with --text-file=- or\n"
    "--batch: text waiting there without them gives a warning, and the message\n"
    "is sent without it.\n"
    "\n"
    "Attribute letters: P private, C crash, Y received, S sent, A file attached,\n"
    "T in transit, O orphan, K kill/sent, L local, H hold, F file request,\n"
    "Q return receipt request, R is return receipt, U audit request, G file\n"
    "update request; FLAGS kludge: D DIR, I IMM, E KFS, N TFS, W CFM, X FPU,\n"
    "Z ZON, V RCV, B HUB, 0 A/S, M XMA, J LOK, 1 HIR, 2 COV, 3 SIG, 4 LET.\n"
    "A tosser such as CrashMail exports only messages marked local: give L\n"
    "(\"-a PL\" for a private netmail it should send).\n"
    "\n"
    "With --batch, standard input holds one JSON object a line, with the keys\n"
    "to, from, dest, orig, subject, reply, attributes, pid and text (string\n"
    "values; \\u0000 to \\u00ff stand for the byte of that number). Options given\n"
    "on the command line fill the keys a line leaves out. The folder is read once\n"
    "and the messages are numbered upward from there, one path printed per\n"
    "message in input order. Every line is checked before the first message is\n"
    "written; a message that cannot be written ends the batch, and the paths\n"
    "printed are the messages written. A line longer than 2,250,736 bytes (the\n"
    "largest message a batch holds, with its JSON) is refused with its number,\n"
    "and nothing is written.\n";

// The longest batch line read: the largest text a message holds with every
// byte written as \u00XX (six bytes each), and room for the other keys, whose
// values the writer cuts to a few dozen bytes. A longer line is no message
// of a batch, and an input without line ends (/dev/zero) must not fill the
// memory.
constexpr std::size_t kMaxBatchLine = 6 * msgbase::kTextBufferSize + 64 * 1024;
static_assert(kMaxBatchLine == 2'250'736, "the help gives the bound");

// A message's parts as C strings: for a batch line they point into the line
// itself, where its JSON was decoded; otherwise into the option values.
struct Fields {
  const char *to = "", *from = "", *dest = "", *orig = "", *subject = "", *reply = "",
             *attributes = "", *pid = "", *text = "";
};

// The keys of a batch line and the options they share a name with.
struct Key {
  const char* name;
  const char* Fields::*field;
};
// fieldsFromOptions looks these names up among the parsed options and sendBatch compares them with
// the JSON keys, so a new key needs a member in Fields, a row here and an option of the same name
// in kOptions.
constexpr Key kKeys[] = {
    {"to", &Fields::to},
    {"from", &Fields::from},
    {"dest", &Fields::dest},
    {"orig", &Fields::orig},
    {"subject", &Fields::subject},
    {"reply", &Fields::reply},
    {"attributes", &Fields::attributes},
    {"pid", &Fields::pid},
    {"text", &Fields::text},
};

// The values of the options that name a key, kept while the Fields that
// point into them are used; the text file's bytes go in as the text.
struct OptionValues {
  std::string values[std::size(kKeys)];

  Fields fields() const {
    Fields fields;
    for (std::size_t i = 0; i < std::size(kKeys); ++i) fields.*kKeys[i].field = values[i].c_str();
    return fields;
  }
  std::string& text() { return values[std::size(kKeys) - 1]; }
};
static_assert(kKeys[std::size(kKeys) - 1].field == &Fields::text);

const Key* keyNamed(std::string_view name) {
  for (const Key& key : kKeys)
    if (name == key.name) return &key;
  return nullptr;
}

// Of the keys of a line that are none of ours, the one named: the first in
// byte order, whatever their order in the line.
std::string firstUnknownKey(const std::vector<JsonMember>& members) {
  std::string_view first;
  bool found = false;
  for (const JsonMember& member : members) {
    if (keyNamed(member.key) != nullptr || (found && member.key >= first)) continue;
    first = member.key;
    found = true;
  }
  return std::string(first);
}

// LF and CR LF become CR, over the text's own bytes (it only shrinks);
// answers the new size.
std::size_t toCrLineEnds(char* text, std::size_t size) {
  std::size_t out = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (text[i] == '\r' && i + 1 < size && text[i + 1] == '\n') continue;
    text[out++] = text[i] == '\n' ? '\r' : text[i];
  }
  return out;
}

NetmailRequest requestFor(const std::string& folder, const Fields& fields) {
  NetmailRequest request;
  request.directory = folder.c_str();
  request.toName = fields.to;
  request.fromName = fields.from;
  request.destAddress = fields.dest;
  request.origAddress = fields.orig;
  request.subject = fields.subject;
  request.replyId = fields.reply;
  request.attributeLetters = fields.attributes;
  request.programId = fields.pid;
  request.body = fields.text;
  request.bodySource = BodySource::text;
  return request;
}

// What is wrong with an address the writer refused.
std::string addressFault(const char* role, const char* text) {
  msgbase::FtnAddress address;
  return std::string("the ") + role + " is " +
         msgbase::FtnAddress::describe(address.parseWhole(text)) + ": \"" + text + "\"";
}

// The sysop's words for a failed message.
std::string failureText(NetmailStatus status, int error, const Fields& fields) {
  std::string text = msgbase::describeNetmailStatus(status);
  if (status == NetmailStatus::badDestination) text = addressFault("destination", fields.dest);
  if (status == NetmailStatus::badOrigin) text = addressFault("origin", fields.orig);
  if (error != 0) text += ": " + reasonFor(error);
  return text;
}

// Every address is checked before anything is written, read whole as the
// writer reads it.
bool addressesRead(const Fields& fields, std::string* reason) {
  msgbase::FtnAddress address;
  if (address.parseWhole(fields.dest) != msgbase::FtnAddress::Reading::ok) {
    *reason = failureText(NetmailStatus::badDestination, 0, fields);
    return false;
  }
  if (address.parseWhole(fields.orig) != msgbase::FtnAddress::Reading::ok) {
    *reason = failureText(NetmailStatus::badOrigin, 0, fields);
    return false;
  }
  return true;
}

// Reads the text file or standard input as far as the writer takes a body
// file: what lies beyond is never read, so an endless input such as
// /dev/zero gives a message instead of filling the memory.
bool readText(const std::string& name, std::string* text, std::string* reason) {
  std::FILE* file = name == "-" ? stdin : std::fopen(name.c_str(), "rb");
  if (file == nullptr) {
    *reason = reasonFor(errno);
    return false;
  }
  InputReader input(fileno(file));
  bool read = input.readUpTo(text, msgbase::kMaxBodyFromFile);
  if (file != stdin) std::fclose(file);
  if (!read) {
    *reason = reasonFor(input.error());
    return false;
  }
  return true;
}

bool fieldsFromOptions(const Arguments& arguments, OptionValues* options, std::string* reason) {
  for (std::size_t i = 0; i < std::size(kKeys); ++i)
    if (arguments.has(kKeys[i].name)) options->values[i] = arguments.value(kKeys[i].name);
  if (arguments.has("text-file")) {
    std::string name = arguments.value("text-file");
    options->text().clear();
    if (!readText(name, &options->text(), reason)) {
      *reason = (name == "-" ? std::string("standard input") : name) + ": " + *reason;
      return false;
    }
  }
  if (arguments.has("convert-lf"))
    options->text().resize(toCrLineEnds(options->text().data(), options->text().size()));
  return true;
}

NetmailBatch makeBatch(const std::string& folder, const Arguments& arguments) {
  NetmailBatch batch(folder);
  // Starting at 2 keeps 1.msg out of the numbers the batch may take.
  if (arguments.has("leave-1msg")) batch.setLowestNumber(2);
  return batch;
}

int sendOne(const Command& command, const std::string& folder, const Arguments& arguments) {
  OptionValues options;
  std::string reason;
  if (!fieldsFromOptions(arguments, &options, &reason)) {
    complain(command, reason);
    return kFailed;
  }
  // "echo text | kelpanto send ..." sends an empty message: the text of
  // standard input is taken only with --text-file=-. The message is still
  // written, as scripts that send empty messages from a loop over their own
  // input expect; the warning tells the one who meant the text.
  if (!arguments.has("text") && !arguments.has("text-file") &&
      platform::operations().holdsUnreadInput(0))
    complain(command,
             "warning: standard input holds text, but the message is sent without it; give "
             "--text-file=- to send it");
  if (!arguments.has("dest")) return usageError(command, "no destination given (--dest)");
  if (!arguments.has("orig")) return usageError(command, "no origin given (--orig)");
  Fields fields = options.fields();
  NetmailBatch batch = makeBatch(folder, arguments);
  std::string path;
  int error = 0;
  NetmailStatus status = batch.send(requestFor(folder, fields), &path, &error);
  if (status != NetmailStatus::written)
    return fail(command, folder.empty() ? "." : folder, failureText(status, error, fields));
  printLine(path);
  return kDone;
}

int sendBatch(const Command& command, const std::string& folder, const Arguments& arguments) {
  if (arguments.has("text-file") && arguments.value("text-file") == "-")
    return usageError(
        command,
        "--batch reads its messages from standard input; --text-file=- cannot be used with it");
  OptionValues options;
  std::string reason;
  if (!fieldsFromOptions(arguments, &options, &reason)) {
    complain(command, reason);
    return kFailed;
  }
  const Fields defaults = options.fields();

  // All lines are read and checked first, so that a mistake on line 900
  // does not leave 899 messages behind. The messages point into the input,
  // which is kept whole until they are written.
  std::vector<Fields> messages;
  std::vector<std::size_t> lineNumbers;
  std::vector<JsonMember> members;
  HeldInput input;
  for (;;) {
    char* line;
    std::size_t size;
    HeldInput::Line got = input.next(&line, &size, kMaxBatchLine);
    if (got == HeldInput::Line::end) break;
    std::size_t number = input.lineNumber();
    auto where = [&](const std::string& what) {
      return fail(command, "standard input, line " + std::to_string(number),
                  what + "; nothing was written");
    };
    if (got == HeldInput::Line::failed)
      return fail(command, "standard input", "cannot be read: " + reasonFor(input.error()));
    if (got == HeldInput::Line::tooLong)
      return where("longer than " + std::to_string(kMaxBatchLine) +
                   " bytes, more than the largest message a batch holds, with its JSON; the "
                   "input was not read further");
    if (std::string_view(line, size).find_first_not_of(" \t\r") == std::string_view::npos) continue;
    if (!parseJsonObject(line, size, &members, &reason)) return where(reason);
    Fields fields = defaults;
    JsonMember* text = nullptr;
    for (JsonMember& member : members) {
      const Key* key = keyNamed(member.key);
      if (key == nullptr) return where("unknown key \"" + firstUnknownKey(members) + "\"");
      fields.*key->field = member.value;
      if (key->field == &Fields::text) text = &member;
    }
    if (!addressesRead(fields, &reason)) return where(reason);
    // The text ends at its first NUL, as every text the writer takes.
    if (std::strlen(fields.text) >= msgbase::kTextBufferSize)
      return where(msgbase::describeNetmailStatus(NetmailStatus::textTooLong));
    // The options' text was converted once, when it was read.
    if (text != nullptr && arguments.has("convert-lf"))
      text->value[toCrLineEnds(text->value, text->size)] = '\0';
    messages.push_back(fields);
    lineNumbers.push_back(number);
  }

  NetmailBatch batch = makeBatch(folder, arguments);
  std::string path;
  for (std::size_t i = 0; i < messages.size(); ++i) {
    int error = 0;
    NetmailStatus status = batch.send(requestFor(folder, messages[i]), &path, &error);
    if (status != NetmailStatus::written) {
      return fail(command, "standard input, line " + std::to_string(lineNumbers[i]),
                  failureText(status, error, messages[i]) + " in " +
                      (folder.empty() ? "." : folder) + "; " + std::to_string(i) + " message" +
                      (i == 1 ? " was" : "s were") + " written before it, none after");
    }
    path += '\n';
    printBytes(path);
  }
  return kDone;
}

int runSend(const Command& command, Arguments& arguments) {
  if (arguments.operands.size() != 1)
    return usageError(command, arguments.operands.empty() ? "no message folder given"
                                                          : "only one message folder can be given");
  // Both fill the same member of Fields, and the file would silently replace the text.
  if (arguments.has("text") && arguments.has("text-file"))
    return usageError(command, "--text and --text-file cannot both be given");
  const std::string& folder = arguments.operands[0];
  return arguments.has("batch") ? sendBatch(command, folder, arguments)
                                : sendOne(command, folder, arguments);
}

}  // namespace

const Command kSendCommand = {"send",
                              "[OPTION]... FOLDER",
                              "write a netmail message (or a batch)",
                              kDescription,
                              kOptions,
                              runSend,
                              nullptr};

}  // namespace kelpanto::cli
