// The outbound's names as tables: addresses read strictly, the folder and
// file name of every kind of address, the flavours and the line prefixes.
#include <gtest/gtest.h>

#include <string>

#include "outbound/flavour.h"
#include "outbound/flow_line.h"
#include "outbound/node_address.h"
#include "outbound/outbound_paths.h"
#include "outbound/try_file.h"
#include "test_support.h"

namespace {

using kelpanto::msgbase::FtnAddress;
using namespace kelpanto::outbound;

// One text and what parseNodeAddress must make of it. A row with read false is checked against the
// values set before the call, so its zeros and empty domain are filler.
struct AddressRow {
  const char* text;
  bool read;
  unsigned zone, net, node, point;
  const char* domain;
};

// The accepted rows mark the edges: net and node may be 0 but the zone may not, 65535 is the
// largest value of all four numbers, and a missing point reads as 0. Wrapped to 16 bits, 2:65536/1
// would turn into 2:0/1, another node. A dot needs digits after it and an "@" needs a domain.
constexpr AddressRow kAddresses[] = {
    {"2:5020/1", true, 2, 5020, 1, 0, ""},
    {"2:5020/1.7", true, 2, 5020, 1, 7, ""},
    {"2:50/20@fidonet", true, 2, 50, 20, 0, "fidonet"},
    {"1:2/3.4@othernet", true, 1, 2, 3, 4, "othernet"},
    {"2:0/0", true, 2, 0, 0, 0, ""},
    {"65535:65535/65535.65535", true, 65535, 65535, 65535, 65535, ""},
    // A number past 16 bits would name another node's file: refused, not wrapped.
    {"2:65536/1", false, 0, 0, 0, 0, ""},
    {"70000:1/1", false, 0, 0, 0, 0, ""},
    {"2:1/1.65536", false, 0, 0, 0, 0, ""},
    {"0:1/1", false, 0, 0, 0, 0, ""},
    {"2:50", false, 0, 0, 0, 0, ""},
    {"50/20", false, 0, 0, 0, 0, ""},
    {"2:50/20.", false, 0, 0, 0, 0, ""},
    {"2:50/20@", false, 0, 0, 0, 0, ""},
    // Blanks around the address are no text, as for every address a caller
    // gives.
    {"2:50/20 ", true, 2, 50, 20, 0, ""},
    {" 2:50/20@fidonet\t", true, 2, 50, 20, 0, "fidonet"},
    {"2:50/20x", false, 0, 0, 0, 0, ""},
    {"2:50/20@fido net", false, 0, 0, 0, 0, ""},
    {"2:50/20@fido!net", false, 0, 0, 0, 0, ""},
    {"2:50/20@abcdefghijklmnopqrstuvwxyz0123456", false, 0, 0, 0, 0, ""},  // 33 characters
    {"", false, 0, 0, 0, 0, ""},
};

TEST(OutboundNames, AddressesAreReadStrictly) {
  for (const AddressRow& row : kAddresses) {
    // No row expects these starting values, so a refused text that wrote to its outputs shows.
    // "2:50/20x" is such a case: its numbers are good up to the stray letter, yet nothing may be
    // stored.
    FtnAddress address(9, 9, 9, 9);
    std::string domain = "unchanged";
    EXPECT_EQ(parseNodeAddress(row.text, &address, &domain), row.read) << row.text;
    if (row.read) {
      EXPECT_EQ(address, FtnAddress(row.zone, row.net, row.node, row.point)) << row.text;
      // Without a domain in the text the string must be emptied, or a caller that reuses it would
      // keep the domain of an earlier address.
      EXPECT_EQ(domain, row.domain) << row.text;
    } else {
      EXPECT_EQ(address, FtnAddress(9, 9, 9, 9)) << row.text;
      EXPECT_EQ(domain, "unchanged") << row.text;
    }
  }
  FtnAddress address;
  std::string domain;
  // A null text is an ordinary refusal.
  EXPECT_FALSE(parseNodeAddress(nullptr, &address, &domain));
}

// An outbound and an address, with the place placeOf must give. Folder and base name are compared
// on rows that end in done.
struct PlaceRow {
  const char* outbound;
  unsigned defaultZone;
  FtnAddress address;
  OutboundStatus status;
  const char* folder;
  const char* baseName;
};

// Net and node make the base name, four lower-case hex digits each: 5020 is 0x139c, so 5020/1
// gives 139c0001. The default zone uses the folder as it stands; another zone adds three hex
// digits, 62 giving ".03e" and 4095 ".fff". Zone 4096 would need a fourth digit and is badZone. A
// point gets its node's ".pnt" folder and its own number in eight digits. A default zone of 0 or
// 4096, an empty folder and a bare "/" are faults of the outbound itself.
const PlaceRow kPlaces[] = {
    {"/o/out", 2, {2, 5020, 1}, OutboundStatus::done, "/o/out", "139c0001"},
    {"/o/out/", 2, {2, 5020, 1}, OutboundStatus::done, "/o/out", "139c0001"},
    {"/o/out", 2, {2, 0, 0}, OutboundStatus::done, "/o/out", "00000000"},
    {"/o/out", 2, {2, 65535, 65535}, OutboundStatus::done, "/o/out", "ffffffff"},
    {"/o/out", 2, {1, 2, 3}, OutboundStatus::done, "/o/out.001", "00020003"},
    {"/o/out", 2, {62, 1, 1}, OutboundStatus::done, "/o/out.03e", "00010001"},
    {"/o/out", 2, {4095, 1, 1}, OutboundStatus::done, "/o/out.fff", "00010001"},
    {"/o/out", 2, {4096, 1, 1}, OutboundStatus::badZone, "", ""},
    {"/o/out", 2, {65535, 1, 1}, OutboundStatus::badZone, "", ""},
    {"/o/out", 2, {2, 5020, 1, 7}, OutboundStatus::done, "/o/out/139c0001.pnt", "00000007"},
    {"/o/out", 2, {3, 1, 1, 65535}, OutboundStatus::done, "/o/out.003/00010001.pnt", "0000ffff"},
    {"/o/out", 4095, {4095, 1, 1}, OutboundStatus::done, "/o/out", "00010001"},
    {"/o/out", 4095, {2, 1, 1}, OutboundStatus::done, "/o/out.002", "00010001"},
    {"/o/out", 0, {2, 1, 1}, OutboundStatus::badOutbound, "", ""},
    {"/o/out", 4096, {2, 1, 1}, OutboundStatus::badOutbound, "", ""},
    {"", 2, {2, 1, 1}, OutboundStatus::badOutbound, "", ""},
    {"/", 2, {2, 1, 1}, OutboundStatus::badOutbound, "", ""},
    {"out", 2, {3, 1, 1}, OutboundStatus::done, "out.003", "00010001"},
};

TEST(OutboundNames, EachAddressHasItsFolderAndName) {
  for (const PlaceRow& row : kPlaces) {
    NodePlace place;
    // The largest value in the table is 4096, so the cast to 16 bits loses nothing.
    Outbound outbound{row.outbound, static_cast<std::uint16_t>(row.defaultZone)};
    std::string shown = std::string(row.outbound) + " " + row.address.text().c_str();
    // A wrong status ends the test here, because the place may then hold nothing worth comparing.
    ASSERT_EQ(placeOf(outbound, row.address, &place), row.status) << shown;
    if (row.status != OutboundStatus::done) continue;
    EXPECT_EQ(place.folder, row.folder) << shown;
    EXPECT_EQ(place.baseName, row.baseName) << shown;
  }
}

// A text to parse, then what the flavour must turn into again. Rows with read false use their last
// three fields as filler.
struct FlavourRow {
  const char* text;
  bool read;
  Flavour flavour;
  const char* extension;
  char letter;
};

// One letter or the whole word is read, in either case; "CD" and "crashy" show that a good
// beginning is not enough. N and F both mean normal, which is written back as F and "flo".
constexpr FlavourRow kFlavourRows[] = {
    {"I", true, Flavour::immediate, "ilo", 'I'},
    {"c", true, Flavour::crash, "clo", 'C'},
    {"D", true, Flavour::direct, "dlo", 'D'},
    {"N", true, Flavour::normal, "flo", 'F'},
    {"f", true, Flavour::normal, "flo", 'F'},
    {"H", true, Flavour::hold, "hlo", 'H'},
    {"Immediate", true, Flavour::immediate, "ilo", 'I'},
    {"CRASH", true, Flavour::crash, "clo", 'C'},
    {"direct", true, Flavour::direct, "dlo", 'D'},
    {"normal", true, Flavour::normal, "flo", 'F'},
    {"hold", true, Flavour::hold, "hlo", 'H'},
    {"", false, Flavour::normal, "", 0},
    {"X", false, Flavour::normal, "", 0},
    {"CD", false, Flavour::normal, "", 0},
    {"crashy", false, Flavour::normal, "", 0},
};

TEST(OutboundNames, FlavoursByLetterAndName) {
  for (const FlavourRow& row : kFlavourRows) {
    auto flavour = parseFlavour(row.text);
    // This must hold before the flavour is dereferenced below.
    ASSERT_EQ(flavour.has_value(), row.read) << row.text;
    if (!row.read) continue;
    EXPECT_EQ(*flavour, row.flavour) << row.text;
    EXPECT_STREQ(flowExtension(*flavour), row.extension) << row.text;
    EXPECT_EQ(flavourLetter(*flavour), row.letter) << row.text;
    // The way back: the extension has to lead to the flavour it came from.
    EXPECT_EQ(flowFlavour(row.extension), row.flavour) << row.text;
  }
  // A normal packet ends in "out" while a normal flow file ends in "flo", so the f that serves
  // flow files is refused for packets. Case is ignored in both.
  EXPECT_EQ(packetFlavour("out"), Flavour::normal);
  EXPECT_EQ(packetFlavour("CUT"), Flavour::crash);
  EXPECT_EQ(packetFlavour("fut"), std::nullopt);
  EXPECT_EQ(flowFlavour("FLO"), Flavour::normal);
}

TEST(OutboundNames, PrefixesSayWhatHappensAfterSending) {
  kelpanto::testing::TempDir dir;
  std::string file = dir.file("report.zip");
  kelpanto::testing::writeFile(file, "x");
  struct {
    const char* word;
    const char* prefix;
  } rows[] = {{"KEEP", ""}, {"delete", "^"}, {"Truncate", "#"}};
  for (const auto& row : rows) {
    auto after = parseAfterSending(row.word);
    ASSERT_TRUE(after.has_value()) << row.word;
    std::string line;
    ASSERT_EQ(flowLine(file.c_str(), *after, &line), OutboundStatus::done) << row.word;
    // The line brings its own line end, so lines can be appended one after another as they are.
    EXPECT_EQ(line, row.prefix + file + "\n") << row.word;
  }
  // The words are read here, not the prefixes they lead to, so "^" is refused. An empty word has
  // no default at this level.
  for (const char* word : {"", "KILL", "-", "^"})
    EXPECT_FALSE(parseAfterSending(word).has_value()) << word;
}

// The raw bytes of a call record, the fields parseTryFile must find in them, and the failure
// lastFailure must then draw from those fields.
struct TryRow {
  std::string bytes;
  bool read;
  unsigned good, failed;
  const char* text;
  const char* failure;
};

// A record is the good count, the failed count, one length byte and the text: 0x0b is the 11
// characters of "CONNECT/BND", 0x12 the 18 of "Connection refused". The length stands in a literal
// of its own because the C that follows is a hex digit and would be read as part of the escape.
TEST(OutboundNames, CallRecordsAsBinkdWritesThem) {
  using kelpanto::testing::le16;
  // The failed count alone does not decide the failure: 0 and 0 with "Connection refused" is one,
  // 3 and 0 with "CONNECT/BND" is none. In the row cut short the length says 32 but four
  // characters follow. Two counts with no length byte after them are refused.
  const TryRow rows[] = {
      // After a good session, after failures since, after a hold, and after
      // a good session that followed failures (the good count keeps counting).
      {le16(1) + le16(0) +
           "\x0b"
           "CONNECT/BND",
       true, 1, 0, "CONNECT/BND", ""},
      {le16(0) + le16(2) +
           "\x12"
           "Connection refused",
       true, 0, 2, "Connection refused", "Connection refused"},
      {le16(2) + le16(1) +
           "\x12"
           "Connection refused",
       true, 2, 1, "Connection refused", "Connection refused"},
      {le16(0) + le16(0) +
           "\x12"
           "Connection refused",
       true, 0, 0, "Connection refused", "Connection refused"},
      {le16(3) + le16(0) +
           "\x0b"
           "CONNECT/BND",
       true, 3, 0, "CONNECT/BND", ""},
      // A text cut short is taken as far as it goes; a record without its
      // counts is none.
      {le16(0) + le16(1) +
           "\x20"
           "Conn",
       true, 0, 1, "Conn", "Conn"},
      {le16(0) + le16(1), false, 0, 0, "", ""},
      {"", false, 0, 0, "", ""},
  };
  for (const TryRow& row : rows) {
    CallRecord record;
    ASSERT_EQ(parseTryFile(row.bytes, &record), row.read) << row.text;
    if (!row.read) continue;
    EXPECT_EQ(record.goodSessions, row.good) << row.text;
    EXPECT_EQ(record.failedCalls, row.failed) << row.text;
    EXPECT_EQ(record.lastText, row.text);
    // Several rows share one text, so the message shows the counts to tell them apart.
    EXPECT_EQ(lastFailure(record), row.failure) << row.good << " " << row.failed;
  }
}

}  // namespace
