// Addresses that callers give are read whole: the writer and the node
// lookups refuse a number over 65535 and anything after the address, which
// the lenient reading of kludge lines turned into another node's address.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "kelpanto.h"
#include "msgbase/ftn_address.h"
#include "msgbase/netmail_batch.h"
#include "msgbase/netmail_parts.h"
#include "test_support.h"

namespace {

using kelpanto::msgbase::FtnAddress;
using Reading = FtnAddress::Reading;

struct Row {
  const char* text;
  Reading reading;
  FtnAddress address;  // 0:0/0.0 unless ok
  const char* domain = "";
};

// binkd reads a domain of 32 characters in an address, and no longer one.
const std::string kLongestDomain(FtnAddress::kMaxDomainLength, 'd');
const std::string kLongestDomainAddress = "2:50/20@" + kLongestDomain;
const std::string kTooLongDomainAddress = kLongestDomainAddress + "d";

const Row kRows[] = {
    {"2:50/20", Reading::ok, {2, 50, 20}},
    {"2:50/20.1", Reading::ok, {2, 50, 20, 1}},
    {" \t2:50/20 \t\r\n", Reading::ok, {2, 50, 20}},  // blanks around it are no text
    {"2:50/20.0", Reading::ok, {2, 50, 20}},
    {"0002:0050/0020", Reading::ok, {2, 50, 20}},
    {"65535:65535/65535.65535", Reading::ok, {65535, 65535, 65535, 65535}},
    {"2:0/0", Reading::ok, {2, 0, 0}},
    // Each of these once reached another node.
    {"2:50/65556", Reading::numberTooLarge, {}},  // 2:50/20
    {"2:50/65543", Reading::numberTooLarge, {}},  // 2:50/7
    {"2:65586/7", Reading::numberTooLarge, {}},   // 2:50/7
    {"2:50/20.65537", Reading::numberTooLarge, {}},
    {"65536:1/1", Reading::numberTooLarge, {}},
    {"2:50/00000000000000000000000000000000000000000000000000020", Reading::ok, {2, 50, 20}},
    {"2:50/99999999999999999999999999999999999999999999", Reading::numberTooLarge, {}},
    {"2:50/2O", Reading::trailingText, {}},  // the letter O
    {"2:50/20.1x", Reading::trailingText, {}},
    {"2:50/20/3", Reading::trailingText, {}},
    {"2:50/20 junk", Reading::trailingText, {}},
    {"2:50/20x", Reading::trailingText, {}},
    {"2:50/20.", Reading::trailingText, {}},
    {"2:50/20.1.2", Reading::trailingText, {}},
    {"2:50/20 2:50/7", Reading::trailingText, {}},
    // A 5D address, as scripts and binkd write them: the domain is read and
    // the rest of the rule holds around it.
    {"2:50/20@fidonet", Reading::ok, {2, 50, 20}, "fidonet"},
    {" 1:2/3.4@Fido-Net_2.x \t", Reading::ok, {1, 2, 3, 4}, "Fido-Net_2.x"},
    {kLongestDomainAddress.c_str(), Reading::ok, {2, 50, 20}, kLongestDomain.c_str()},
    {kTooLongDomainAddress.c_str(), Reading::badDomain, {}},
    {"2:50/20@", Reading::badDomain, {}},
    {"2:50/20@ fidonet", Reading::badDomain, {}},
    {"2:50/20@fido!net", Reading::badDomain, {}},
    {"2:50/20@fido/net", Reading::badDomain, {}},
    {"2:50/20@@fidonet", Reading::badDomain, {}},
    {"2:50/20@fidonet junk", Reading::trailingText, {}},
    {"2:50/20 @fidonet", Reading::trailingText, {}},
    {"2:50/65556@fidonet", Reading::numberTooLarge, {}},
    {"0:50/20@fidonet", Reading::zoneZero, {}},
    {"0:0/0", Reading::zoneZero, {}},
    {"0:50/20", Reading::zoneZero, {}},
    {"50/20", Reading::notAnAddress, {}},
    {"2:50", Reading::notAnAddress, {}},
    {"2:50/", Reading::notAnAddress, {}},
    {"+2:50/20", Reading::notAnAddress, {}},
    {"junk", Reading::notAnAddress, {}},
    {"", Reading::absent, {}},
    {" \t ", Reading::absent, {}},
    {nullptr, Reading::absent, {}},
};

TEST(FtnAddressWhole, EveryCaseGetsItsReason) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.text != nullptr ? row.text : "null");
    FtnAddress address(9, 9, 9, 9);
    EXPECT_EQ(address.parseWhole(row.text), row.reading);
    EXPECT_EQ(address, row.address);
    FtnAddress withDomain(9, 9, 9, 9);
    std::string_view domain = "unread";
    EXPECT_EQ(withDomain.parseWhole(row.text, &domain), row.reading);
    EXPECT_EQ(withDomain, row.address);
    EXPECT_EQ(domain, row.domain);
  }
}

TEST(FtnAddressWhole, ReasonsNameTheFault) {
  EXPECT_STREQ(FtnAddress::describe(Reading::numberTooLarge),
               "not an address: a number is over 65535");
  EXPECT_STREQ(FtnAddress::describe(Reading::zoneZero), "not an address: zone 0 is no zone");
  EXPECT_STREQ(FtnAddress::describe(Reading::notAnAddress),
               "not an address with a zone (zone:net/node)");
  EXPECT_STRNE(FtnAddress::describe(Reading::trailingText),
               FtnAddress::describe(Reading::notAnAddress));
  EXPECT_STREQ(FtnAddress::describe(Reading::badDomain),
               "not an address: the domain after @ is not 1 to 32 letters, digits, '-', '_' or "
               "'.'");
}

// The lenient reading of stored messages stays as it was.
TEST(FtnAddressWhole, KludgeReadingKeepsItsRule) {
  FtnAddress address;
  address.parse("2:50/65556");
  EXPECT_EQ(address, FtnAddress(2, 50, 20));
  address.parse("2:50/20 junk");
  EXPECT_EQ(address, FtnAddress(2, 50, 20));
}

// The single call, the batch and the report's route alike write nothing
// for an address that does not read whole.
TEST(FtnAddressWhole, WritersRefuseAndLeaveNothing) {
  kelpanto::testing::TempDir dir;
  const char* folder = dir.path().c_str();
  kelpanto::msgbase::NetmailBatch batch(folder);
  for (const Row& row : kRows) {
    if (row.reading == Reading::ok || row.text == nullptr) continue;
    SCOPED_TRACE(row.text);
    EXPECT_EQ(KELSENDMAIL(folder, "To", "From", row.text, "2:50/7", "s", "", "", "", "t"), nullptr);
    EXPECT_EQ(KELSENDMAIL(folder, "To", "From", "2:50/20", row.text, "s", "", "", "", "t"),
              nullptr);
    kelpanto::msgbase::NetmailRequest request;
    request.toName = "To";
    request.destAddress = row.text;
    request.origAddress = "2:50/7";
    request.body = "t";
    std::string path;
    EXPECT_EQ(batch.send(request, &path), kelpanto::msgbase::NetmailStatus::badDestination);
    // A route is split at blanks first: a word too many or too few, or one
    // over 39 characters, is a bad route; one word that is no whole address
    // is not written.
    std::string route = std::string("2:50/20 ") + row.text + " P";
    bool oneWord = row.reading != Reading::absent &&
                   std::string(row.text).find(' ') == std::string::npos &&
                   std::string(row.text).size() <= 39;
    EXPECT_EQ(KELPANTOSENDSYSINFO(folder, 0, route.c_str()),
              oneWord ? KELPANTOSENDSYSINFO_NOT_WRITTEN : KELPANTOSENDSYSINFO_BAD_ROUTE);
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  EXPECT_NE(KELSENDMAIL(folder, "To", "From", " 2:50/20 ", "2:50/7\t", "s", "", "", "", "t"),
            nullptr);
  // A 5D address is the node's: its domain is read and left aside.
  EXPECT_NE(
      KELSENDMAIL(folder, "To", "From", "2:50/20@fidonet", "2:50/7@fidonet", "s", "", "", "", "t"),
      nullptr);
}

}  // namespace
