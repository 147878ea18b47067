#include <gtest/gtest.h>

#include <string>

#include "msgbase/ftn_address.h"

namespace {

using kelpanto::msgbase::FtnAddress;

struct Row {
  const char* text;
  unsigned zone, net, node, point;
  const char* shown;
};

constexpr Row kRows[] = {
    {"2:50/7", 2, 50, 7, 0, "2:50/7"},
    {" \t\r\n\v\f2:50/7.1", 2, 50, 7, 1, "2:50/7.1"},
    {"2:50/7.0", 2, 50, 7, 0, "2:50/7"},
    {"2:50/7.x", 2, 50, 7, 0, "2:50/7"},
    {"2:50/7.", 2, 50, 7, 0, "2:50/7"},
    {"2:50/7.1@fidonet", 2, 50, 7, 1, "2:50/7.1"},
    {"70000:1/2", 4464, 1, 2, 0, "4464:1/2"},
    {"0:0/0", 0, 0, 0, 0, "0:0/0"},
    {"0005:0050/0007", 5, 50, 7, 0, "5:50/7"},
    {"65535:65535/65535.65535", 65535, 65535, 65535, 65535, "65535:65535/65535.65535"},
    {"2:50/", 0, 0, 0, 0, "0:0/0"},
    {"", 0, 0, 0, 0, "0:0/0"},
    {"50/7", 0, 0, 0, 0, "0:0/0"},
    {"2:50", 0, 0, 0, 0, "0:0/0"},
    {"2 :50/7", 0, 0, 0, 0, "0:0/0"},
    {"2: 50/7", 0, 0, 0, 0, "0:0/0"},
    {"+2:50/7", 0, 0, 0, 0, "0:0/0"},
    // 39 digits are a number (taken modulo 65536); 40 are not read at all.
    {"000000000000000000000000000000000000002:50/7", 2, 50, 7, 0, "2:50/7"},
    {"0000000000000000000000000000000000000002:50/7", 0, 0, 0, 0, "0:0/0"},
    {"2:50/7.0000000000000000000000000000000000000001", 2, 50, 7, 0, "2:50/7"},
    // 10^39 is a multiple of 2^16, so 10^39 - 1 is 65535 modulo 65536.
    {"2:50/7.999999999999999999999999999999999999999", 2, 50, 7, 65535, "2:50/7.65535"},
};

TEST(FtnAddress, ParseAndText) {
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.text);
    FtnAddress a;
    a.parse(row.text);
    EXPECT_EQ(a.zone, row.zone);
    EXPECT_EQ(a.net, row.net);
    EXPECT_EQ(a.node, row.node);
    EXPECT_EQ(a.point, row.point);
    EXPECT_STREQ(a.text().c_str(), row.shown);
    EXPECT_EQ(a.text().view(), row.shown);
  }
}

TEST(FtnAddress, NullTextGivesTheZeroAddress) {
  FtnAddress a(2, 50, 7, 1);
  a.parse(nullptr);
  EXPECT_EQ(a, FtnAddress());
}

TEST(FtnAddress, AddressesAndTheirTextsAreValues) {
  FtnAddress a;
  a.parse("2:50/7.1");
  FtnAddress::Text shown = a.text();
  FtnAddress b = a;
  EXPECT_EQ(b, a);
  b.parse("3:1/2");
  EXPECT_STREQ(shown.c_str(), "2:50/7.1");  // a text taken earlier stays as it was
  EXPECT_STREQ(b.text().c_str(), "3:1/2");
  a = b;
  EXPECT_STREQ(a.text().c_str(), "3:1/2");
  a.parse("4:5/6");
  EXPECT_STREQ(shown.c_str(), "2:50/7.1");
  EXPECT_LT(FtnAddress(2, 250, 10, 0), FtnAddress(2, 250, 10, 1));
  EXPECT_LT(FtnAddress(1, 65535, 65535, 65535), FtnAddress(2, 0, 0, 0));
  EXPECT_LT(FtnAddress(2, 1, 65535, 65535), FtnAddress(2, 2, 0, 0));
  EXPECT_LT(FtnAddress(2, 2, 1, 65535), FtnAddress(2, 2, 2, 0));
}

}  // namespace
