// The single-item nodelist question behind RxKelNodelist.
#pragma once

#include <string>

namespace kelpanto::nodelist {

enum class NodelistQueryStatus {
  answered,         // value holds the answer
  invalidAddress,   // not an address read whole (FtnAddress::parseWhole); the index is not opened
  unknownKeyword,   // absent or none of the eight; the index is not opened
  indexUnreadable,  // as nodeLookup tells these three
  notListed,        //
  nodelistUnreadable,  //
  noSuchField,         // the line has fewer commas than the field's number
};

struct NodelistAnswer {
  NodelistQueryStatus status = NodelistQueryStatus::answered;
  std::string value;  // empty unless answered
};

// The answer for one keyword (Sysop, Host, Node, Location, CM, MO, LO,
// String, in any letter case) about the node at addressText: the field with
// its underscores turned into blanks, "YES" or "NO" for a flag, the whole
// line for String.
NodelistAnswer nodelistQuery(const char* indexPath, const char* addressText, const char* keyword);

}  // namespace kelpanto::nodelist
