// kelpanto attach, poll and request: work for binkd (or another
// Binkley-style mailer) in its outbound, under the node's busy flag.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "command.h"
#include "outbound/outbound_queue.h"
#include "outbound_target.h"
#include "terminal_text.h"

namespace kelpanto::cli {

namespace {

using outbound::OutboundStatus;

// A macro and not a constant, because the descriptions below join it to their own text as adjacent
// string literals, which the compiler can do only with literals.
#define KELPANTO_WHERE_THE_OUTBOUND_IS                                           \
  "The outbound is binkd's: its configuration (--binkd-config, by default\n"     \
  "/etc/binkd/binkd.cfg) names it in a domain line with its default zone, and\n" \
  "an address's @domain picks that domain's outbound; without one, binkd's\n"    \
  "choice: the domain of the address's zone, else of our own address in that\n"  \
  "zone, else of our first address. --outbound DIR --zone Z names it instead.\n"

// One try, and more while the node is busy and --wait allows.
template <typename Work>
OutboundStatus withRetries(long waitSeconds, Work work) {
  // The steady clock does not jump when the system time is set, so such a change can neither cut
  // the wait short nor stretch it.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(waitSeconds);
  for (;;) {
    OutboundStatus status = work();
    // Busy is the one status worth another try; any other ends the loop at once. The deadline is
    // looked at after the work, so the work runs at least once, and with a wait of 0 exactly once.
    // A pause that starts just before the deadline is still followed by one last try, so the wait
    // can run over by about 50 ms.
    if (status != OutboundStatus::busy || std::chrono::steady_clock::now() >= until) return status;
    // The flag is held for milliseconds by a writer, for a session by binkd.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

// The exit status for an answer, its reason told on standard error.
int answer(const Command& command, const std::string& address, OutboundStatus status,
           const std::string& problem) {
  // Busy has its own wording and does not use problem. Statuses that blame the address, flavour,
  // zone or outbound are answered as wrong usage with the address in front. badPath and notWritten
  // leave the switch for the common ending, where the reason is told without the address.
  switch (status) {
    case OutboundStatus::done:
      return kDone;
    case OutboundStatus::busy:
      complain(command, terminalText(address) +
                            ": busy: another program holds the node's flag (try --wait)");
      return kFailed;
    case OutboundStatus::badFlavour:
    case OutboundStatus::badAddress:
    case OutboundStatus::badZone:
    case OutboundStatus::badOutbound:
      return usageError(command, terminalText(address + ": " + problem));
    case OutboundStatus::badPath:
    case OutboundStatus::notWritten:
      break;
  }
  // The reason names the file as it was given, line ends and all.
  complain(command, terminalText(problem));
  return kFailed;
}

// What readCommon takes from the options. outboundFor can return a pointer into choice, so this
// struct has to live as long as that outbound is in use.
struct Common {
  OutboundChoice choice;
  long wait = 0;
  outbound::Flavour flavour = outbound::Flavour::normal;
};

// Returns -1 when the command may go on; 0 or more is an exit status that the caller returns as it
// is, the message being out already. OutboundChoice::read and readAddress keep the same
// convention.
int readCommon(const Command& command, const Arguments& arguments, outbound::Flavour fallback,
               Common* common) {
  int status = common->choice.read(command, arguments);
  if (status >= 0) return status;
  common->wait = readWait(command, arguments);
  // readWait has already told the user what is wrong, so this just passes on the exit status.
  if (common->wait < 0) return kUsage;
  // The command's own default is set first and replaced if --flavour was given. attach falls back
  // to normal, poll and request to direct; request lists no flavour option, so its default stands.
  common->flavour = fallback;
  if (arguments.has("flavour")) {
    auto flavour = outbound::parseFlavour(arguments.value("flavour"));
    if (!flavour)
      return usageError(command,
                        "the flavour is one of I C D N H (immediate, crash, direct, "
                        "normal, hold)");
    common->flavour = *flavour;
  }
  return -1;
}

// What attach and request share: ADDRESS first, the rest of the operands its
// work, done in that node's outbound under its flag, retried while it is busy.
template <typename Work>
int workForOneNode(const Command& command, Arguments& arguments, outbound::Flavour fallback,
                   Work work) {
  // The caller must have checked that there is at least one operand, since operands[0] is read
  // without a test. runAttach and runRequest both insist on two.
  Common common;
  int status = readCommon(command, arguments, fallback, &common);
  if (status >= 0) return status;
  msgbase::FtnAddress address;
  std::string domain;
  const std::string& addressText = arguments.operands[0];
  // The address comes before the outbound because its zone and domain decide which outbound is
  // chosen.
  if (int status = readAddress(command, addressText, &address, &domain); status >= 0) return status;
  const outbound::Outbound* where = common.choice.outboundFor(command, address, domain);
  // outboundFor has already complained about the unknown domain.
  if (where == nullptr) return kFailed;
  // The operands after the address: with "2:5020/1 a.zip b.zip" the work gets a.zip and b.zip.
  std::vector<std::string> rest(arguments.operands.begin() + 1, arguments.operands.end());
  std::string problem;
  // The lambda captures by reference, which holds because withRetries calls it before returning
  // and does not keep it. problem is read by answer once the last try is over.
  OutboundStatus done = withRetries(
      common.wait, [&] { return work(*where, address, rest, common.flavour, &problem); });
  return answer(command, addressText, done, problem);
}

constexpr Option kAttachOptions[] = {
    {"flavour", 'f', "F", "I C D N H or its name (default N, normal)"},
    {"delete", 'd', nullptr, "binkd deletes each file once it is sent"},
    {"truncate", 't', nullptr, "binkd empties each file once it is sent"},
    {"wait", 'w', "SECONDS", "retry while the node is busy, for up to SECONDS"},
    KELPANTO_OUTBOUND_OPTIONS,
};

constexpr char kAttachDescription[] =
    "Queues each FILE for ADDRESS: its absolute path on a line of the node's flow\n"
    "file (.ilo .clo .dlo .flo .hlo by flavour), all in one write under the\n"
    "node's busy flag. binkd sends the files at its next session with the node\n"
    "and, with --delete or --truncate, deletes or empties each once it is sent.\n"
    "A relative FILE is written absolute; a path with a line end or a blank at\n"
    "its end, and anything that is not a regular file, are refused, and then\n"
    "none of the files is queued.\n\n" KELPANTO_WHERE_THE_OUTBOUND_IS;

int runAttach(const Command& command, Arguments& arguments) {
  if (arguments.operands.size() < 2)
    return usageError(command, arguments.operands.empty() ? "no address given" : "no file given");
  // Without this test the choice below would quietly take --delete whenever both are given.
  if (arguments.has("delete") && arguments.has("truncate"))
    return usageError(command, "--delete or --truncate, not both");
  auto after = arguments.has("delete")     ? outbound::AfterSending::remove
               : arguments.has("truncate") ? outbound::AfterSending::truncate
                                           : outbound::AfterSending::keep;
  // after is not among the arguments workForOneNode hands to the work, so the lambda carries it
  // along as a copy.
  return workForOneNode(command, arguments, outbound::Flavour::normal,
                        [after](const outbound::Outbound& where, const msgbase::FtnAddress& address,
                                const std::vector<std::string>& files, outbound::Flavour flavour,
                                std::string* problem) {
                          return outbound::attachFiles(where, address, files, flavour, after,
                                                       problem);
                        });
}

constexpr Option kPollOptions[] = {
    {"flavour", 'f', "F", "I C D N H or its name (default D, direct, as binkd -P)"},
    {"wait", 'w', "SECONDS", "retry while the node is busy, for up to SECONDS"},
    KELPANTO_OUTBOUND_OPTIONS,
};

constexpr char kPollDescription[] =
    "Makes binkd call each ADDRESS: an empty flow file of the flavour, made\n"
    "under the node's busy flag; a flow file that is there already is left as\n"
    "it is (nothing queued is lost).\n\n" KELPANTO_WHERE_THE_OUTBOUND_IS;

// Polls any number of nodes, so it does not go through workForOneNode, which takes the first
// operand as the one address. It works in two passes: first all addresses are read, then the nodes
// are polled one by one.
int runPoll(const Command& command, Arguments& arguments) {
  if (arguments.operands.empty()) return usageError(command, "no address given");
  Common common;
  int status = readCommon(command, arguments, outbound::Flavour::direct, &common);
  if (status >= 0) return status;
  // All addresses are read before the first poll, so a typing error in the third one ends the
  // command before any flow file is made. Entry i belongs to operand i, which the second loop
  // relies on when it names the address in its answer.
  std::vector<std::pair<msgbase::FtnAddress, std::string>> addresses;
  for (const std::string& text : arguments.operands) {
    msgbase::FtnAddress address;
    std::string domain;
    if (int status = readAddress(command, text, &address, &domain); status >= 0) return status;
    addresses.emplace_back(address, domain);
  }
  int result = kDone;
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    const outbound::Outbound* where =
        common.choice.outboundFor(command, addresses[i].first, addresses[i].second);
    // A node whose outbound cannot be found is noted as a failure, but the nodes after it are
    // still polled.
    if (where == nullptr) {
      result = kFailed;
      continue;
    }
    std::string problem;
    // Each node gets the full wait of its own: three busy nodes with --wait 10 can take about 30
    // seconds.
    OutboundStatus done = withRetries(common.wait, [&] {
      return outbound::pollNode(*where, addresses[i].first, common.flavour, &problem);
    });
    int one = answer(command, arguments.operands[i], done, problem);
    // A later success does not clear an earlier failure: done, failed, done ends as failed. Among
    // several failures the last one sets the exit status.
    if (one != kDone) result = one;
  }
  return result;
}

constexpr Option kRequestOptions[] = {
    {"wait", 'w', "SECONDS", "retry while the node is busy, for up to SECONDS"},
    KELPANTO_OUTBOUND_OPTIONS,
};

constexpr char kRequestDescription[] =
    "Asks ADDRESS for the files NAME... (names or patterns the node knows, such\n"
    "as FILES): one a line in the node's .req, and a direct poll, both under\n"
    "one busy flag, so that binkd sends the request at once.\n\n" KELPANTO_WHERE_THE_OUTBOUND_IS;

int runRequest(const Command& command, Arguments& arguments) {
  if (arguments.operands.size() < 2)
    return usageError(command, arguments.operands.empty() ? "no address given" : "no name given");
  // The flavour handed on is for the poll that goes with the request; direct is the fixed choice
  // here.
  return workForOneNode(
      command, arguments, outbound::Flavour::direct,
      [](const outbound::Outbound& where, const msgbase::FtnAddress& address,
         const std::vector<std::string>& names, outbound::Flavour flavour, std::string* problem) {
        return outbound::requestFiles(where, address, names, flavour, problem);
      });
}

// Shared by the three commands below. The numbers must agree with kDone, kFailed and kUsage, which
// the functions above return.
constexpr char kExitStatus[] =
    "Exit status: 0 done, 1 busy (after --wait) or failed (the reason is on\n"
    "standard error), 2 wrong usage.\n";

}  // namespace

const Command kAttachCommand = {"attach",
                                "[--flavour F] [--delete|--truncate] ADDRESS FILE...",
                                "queue files for a node in binkd's outbound",
                                kAttachDescription,
                                kAttachOptions,
                                runAttach,
                                kExitStatus};

const Command kPollCommand = {"poll",
                              "[--flavour F] ADDRESS...",
                              "make binkd call nodes",
                              kPollDescription,
                              kPollOptions,
                              runPoll,
                              kExitStatus};

const Command kRequestCommand = {
    "request",           "ADDRESS NAME...", "request files from a node through binkd",
    kRequestDescription, kRequestOptions,   runRequest,
    kExitStatus};

}  // namespace kelpanto::cli
