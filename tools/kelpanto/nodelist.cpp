// kelpanto node and nodeinfo: questions to the compiled nodelist index.
#include <string>
#include <string_view>
#include <vector>

#include "command.h"
#include "json_writer.h"
#include "msgbase/ftn_address.h"
#include "nodelist/node_info.h"
#include "nodelist/node_line.h"
#include "nodelist/node_lookup.h"
#include "nodelist/nodelist_query.h"
#include "terminal_text.h"

namespace kelpanto::cli {

namespace {

using nodelist::NodeLookupStatus;

// The line of the node, or the reason it cannot be had, in a sysop's words.
NodeLookupStatus findLine(const std::string& index, const msgbase::FtnAddress& address,
                          std::string* line) {
  // Long enough for any nodelist line the compiler accepts.
  char buffer[4096];
  // The buffer's size goes along so that the lookup knows how much room it has. The buffer is read
  // back when the status is found; on any other status *line stays as the caller had it, so the
  // status has to be checked before the line is used.
  NodeLookupStatus status = nodelist::nodeLookup(index.c_str(), address, buffer, sizeof buffer);
  if (status == NodeLookupStatus::found) *line = buffer;
  return status;
}

// Puts a failed lookup into words and returns the exit status for it. runNodeInfo passes on the
// status from findLine, while runNode first translates its own query status into a
// NodeLookupStatus, so that both commands word the same failure alike. Callers come here with
// failures; found would fall out of the switch and return kFailed without a message.
int lookupFailure(const Command& command, const std::string& index, const std::string& address,
                  NodeLookupStatus status) {
  switch (status) {
    case NodeLookupStatus::found:
      break;
    case NodeLookupStatus::indexUnreadable:
      return fail(command, index,
                  "cannot be read as a nodelist index (missing, or not written by kelnodec)");
    case NodeLookupStatus::notListed:
      return fail(command, index, address + " is not listed");
    case NodeLookupStatus::nodelistUnreadable:
      return fail(command, index,
                  "the nodelist it names for " + address +
                      " cannot be read (moved or deleted since kelnodec ran?)");
  }
  return kFailed;
}

// An address that does not read whole is a failure (exit 1), as the writer's
// commands answer one, with what is wrong with it.
int addressRefused(const Command& command, const std::string& address) {
  // nodelistQuery takes the address as text and hands runNode no more than a status, so the text
  // is parsed again here. It is the Reading that parseWhole returns which describe() turns into
  // the reason; the parsed address itself is not used.
  msgbase::FtnAddress parsed;
  complain(command, "\"" + address + "\" is " +
                        msgbase::FtnAddress::describe(parsed.parseWhole(address.c_str())));
  return kFailed;
}

// ---- node ------------------------------------------------------------------

constexpr char kNodeDescription[] =
    "Prints RxKelNodelist's answer for one ITEM of the node at ADDRESS, read\n"
    "through the index INDEX (made by kelnodec): Sysop, Node (the system's\n"
    "name), Host (the same field), Location with underscores shown as blanks;\n"
    "CM, MO or LO answer YES or NO; String prints the whole nodelist line. The\n"
    "item is taken in any letter case. Where RxKelNodelist answers ERROR this\n"
    "prints nothing and exits 1 with the reason. Control bytes are shown as\n"
    "\\x1b and the like (CR, LF and tab as blanks), so a nodelist cannot work\n"
    "on the terminal.\n";

int runNode(const Command& command, Arguments& arguments) {
  // The exact count is checked first because the three operands are then taken by index.
  if (arguments.operands.size() != 3)
    return usageError(command, "three arguments are needed: INDEX ADDRESS ITEM");
  const std::string& index = arguments.operands[0];
  const std::string& address = arguments.operands[1];
  const std::string& item = arguments.operands[2];
  // The query gets the address and the item as typed and judges both itself, so nothing is parsed
  // beforehand. Whatever goes wrong comes back as a status, and each one is mapped to a message
  // and an exit status below.
  nodelist::NodelistAnswer answer =
      nodelist::nodelistQuery(index.c_str(), address.c_str(), item.c_str());
  switch (answer.status) {
    case nodelist::NodelistQueryStatus::answered:
      break;
    case nodelist::NodelistQueryStatus::invalidAddress:
      return addressRefused(command, address);
    // An item that is not known is a mistake in how the command was called, so it is answered as
    // wrong usage, unlike an address that cannot be read, which addressRefused answers with
    // kFailed.
    case nodelist::NodelistQueryStatus::unknownKeyword:
      return usageError(command, "unknown item \"" + item +
                                     "\" (Sysop, Node, Host, Location, CM, MO, LO, String)");
    case nodelist::NodelistQueryStatus::indexUnreadable:
      return lookupFailure(command, index, address, NodeLookupStatus::indexUnreadable);
    case nodelist::NodelistQueryStatus::notListed:
      return lookupFailure(command, index, address, NodeLookupStatus::notListed);
    case nodelist::NodelistQueryStatus::nodelistUnreadable:
      return lookupFailure(command, index, address, NodeLookupStatus::nodelistUnreadable);
    // Here the node was found and its line was read, but the item asked for could not be taken
    // from that line.
    case nodelist::NodelistQueryStatus::noSuchField:
      return fail(command, index, "the line of " + address + " has no such field");
  }
  // String gives the line with its LF, which ends the output line. The
  // nodelist comes from the network: an ESC in it must not reach the
  // terminal as one.
  std::string& value = answer.value;
  // The LF goes before terminalText sees the value, because that would turn it into a blank at the
  // end of the output. The test for an empty value comes first, since back() on an empty string is
  // undefined.
  if (!value.empty() && value.back() == '\n') value.pop_back();
  printLine(terminalText(value));
  return kDone;
}

// ---- nodeinfo --------------------------------------------------------------

constexpr Option kNodeInfoOptions[] = {
    {"json", 'j', nullptr, "one JSON object instead of lines"},
};

// The names and JSON keys promised here are the ones runNodeInfo writes out by hand, so a field
// that is added or renamed there has to be changed in this text too.
constexpr char kNodeInfoDescription[] =
    "Prints every field of the nodelist line of the node at ADDRESS, read\n"
    "through the index INDEX: its keyword (Zone, Region, Host, Hub, Pvt, Hold,\n"
    "Down, Point, or empty for a plain node), number, system, location, sysop\n"
    "(underscores shown as blanks), phone, speed, and every flag with its value\n"
    "where it has one (INA:host, IBN:24554), one \"name: value\" line each and\n"
    "one \"flag: NAME VALUE\" line per flag. With --json: one object with the\n"
    "keys address, keyword, number, system, location, sysop, phone, speed,\n"
    "flags (a list of {\"name\", \"value\"} objects, value absent for a flag\n"
    "without one), cm, mo and lo (true or false, as RxKelNodeinfo sets them)\n"
    "and line (the line as it stands). The lines show control bytes as \\x1b\n"
    "and the like (CR, LF and tab as blanks); the JSON keeps them.\n";

// Cuts a line at its commas and keeps empty fields, so that a field's position stays its meaning:
// ",5020,Sys" gives "", "5020" and "Sys". A line with n commas gives n + 1 fields, and an empty
// line gives one empty field. The results are views into the caller's characters, not copies, so
// the string behind them must outlive them and must not be changed meanwhile.
std::vector<std::string_view> splitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    std::size_t comma = line.find(',');
    // When no comma is left, comma is npos and substr(0, npos) takes the whole rest, so the last
    // field is stored by this same line before the loop ends.
    fields.push_back(line.substr(0, comma));
    if (comma == std::string_view::npos) break;
    // The comma was found inside the view, so comma + 1 is at most its length. After a trailing
    // comma the view is empty and the next round stores one empty field: "a,b," gives "a", "b" and
    // "".
    line.remove_prefix(comma + 1);
  }
  return fields;
}

int runNodeInfo(const Command& command, Arguments& arguments) {
  if (arguments.operands.size() != 2)
    return usageError(command, "two arguments are needed: INDEX ADDRESS");
  const std::string& index = arguments.operands[0];
  const std::string& address = arguments.operands[1];
  msgbase::FtnAddress parsed;
  // findLine wants a parsed address, so the text is judged here and not by the query as in
  // runNode. The text as typed is kept for the messages and for nodeInfo further down.
  if (parsed.parseWhole(address.c_str()) != msgbase::FtnAddress::Reading::ok)
    return addressRefused(command, address);
  std::string line;
  NodeLookupStatus status = findLine(index, parsed, &line);
  if (status != NodeLookupStatus::found) return lookupFailure(command, index, address, status);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();

  // The line ends were cut off first, as they would otherwise cling to the last flag. From here on
  // line must stay unchanged, because the fields are views into it.
  std::vector<std::string_view> fields = splitFields(line);
  // Fields 0 to 6 are read below without further checks, so this test is what keeps those indexes
  // in range. Exactly seven fields is a valid line without flags.
  if (fields.size() < 7)
    return fail(command, index,
                "the line of " + address + " has fewer than seven fields: " + terminalText(line));
  // The address as the parser writes it out, not as it was typed, in a string of its own.
  std::string addressShown(parsed.text().view());

  // hasValue keeps apart two cases that an empty value alone could not: "INA:" has a value that is
  // empty, and "CM" has none. The JSON gives the first a "value" key and leaves it out for the
  // second.
  struct Flag {
    std::string name, value;
    bool hasValue;
  };
  std::vector<Flag> flags;
  // The flags are whatever follows the seven fixed fields; with exactly seven fields the loop does
  // not run.
  for (std::size_t i = 7; i < fields.size(); ++i) {
    // Two commas in a row, or one at the end of the line, leave an empty field, which is no flag.
    if (fields[i].empty()) continue;
    // Only the first colon divides name from value, so "INA:host:24555" becomes INA with the value
    // "host:24555". Without a colon, substr(0, npos) makes the whole field the name.
    std::size_t colon = fields[i].find(':');
    Flag flag{std::string(fields[i].substr(0, colon)),
              colon == std::string_view::npos ? "" : std::string(fields[i].substr(colon + 1)),
              colon != std::string_view::npos};
    flags.push_back(std::move(flag));
  }

  if (arguments.has("json")) {
    // The three flags as the REXX function answers them, from its own reading.
    nodelist::NodeInfo info;
    // A second question to the index, apart from the line already read. info is looked at only
    // when known is true; if this query fails, cm, mo and lo are written as false and the object
    // is still printed.
    bool known =
        nodelist::nodeInfo(index.c_str(), address.c_str(), &info) == nodelist::NodeInfoStatus::ok;
    std::string list = "[";
    for (const Flag& flag : flags) {
      // A length above 1 means that something already follows the opening bracket, so a comma is
      // due before the next object. No flags at all give "[]".
      if (list.size() > 1) list += ',';
      JsonObject object;
      object.add("name", flag.name);
      if (flag.hasValue) object.add("value", flag.value);
      list += object.text();
    }
    list += ']';
    JsonObject object;
    // The fields go in without terminalText, so control bytes in them are kept, as the description
    // promises. The flag list is already JSON text and therefore goes in through addRaw; add would
    // make it a quoted string.
    object.add("address", addressShown)
        .add("keyword", fields[0])
        .add("number", fields[1])
        .add("system", nodelist::underscoresToBlanks(fields[2]))
        .add("location", nodelist::underscoresToBlanks(fields[3]))
        .add("sysop", nodelist::underscoresToBlanks(fields[4]))
        .add("phone", fields[5])
        .add("speed", fields[6])
        .addRaw("flags", list)
        .add("cm", known && info.cm)
        .add("mo", known && info.mo)
        .add("lo", known && info.lo)
        .add("line", line);
    printJsonLine(object);
    return kDone;
  }
  printLine("address: " + addressShown);
  printLine("keyword: " + terminalText(fields[0]));
  printLine("number: " + terminalText(fields[1]));
  printLine("system: " + terminalText(nodelist::underscoresToBlanks(fields[2])));
  printLine("location: " + terminalText(nodelist::underscoresToBlanks(fields[3])));
  printLine("sysop: " + terminalText(nodelist::underscoresToBlanks(fields[4])));
  printLine("phone: " + terminalText(fields[5]));
  printLine("speed: " + terminalText(fields[6]));
  // The colon of the nodelist becomes a blank here: "IBN:24554" is printed as "flag: IBN 24554",
  // and a flag without a value as "flag: CM".
  for (const Flag& flag : flags)
    printLine("flag: " + terminalText(flag.name + (flag.hasValue ? " " + flag.value : "")));
  return kDone;
}

}  // namespace

const Command kNodeCommand = {"node",
                              "INDEX ADDRESS ITEM",
                              "one item of a node's nodelist line",
                              kNodeDescription,
                              {},
                              runNode,
                              nullptr};
const Command kNodeInfoCommand = {"nodeinfo",
                                  "[--json] INDEX ADDRESS",
                                  "every field of a node's nodelist line",
                                  kNodeInfoDescription,
                                  kNodeInfoOptions,
                                  runNodeInfo,
                                  nullptr};

}  // namespace kelpanto::cli
