// The single-item nodelist question behind RxKelNodelist.
#pragma once

#include <string>

namespace kelpanto::nodelist {

// The answer for one keyword (Sysop, Host, Node, Location, CM, MO, LO,
// String, in any letter case) about the node at addressText: the field with
// its underscores turned into blanks, "YES" or "NO" for a flag, the whole
// line for String, and "ERROR" for every failure. An address without a zone
// or an unknown keyword is refused before the index is opened.
std::string nodelistAnswer(const char* indexPath, const char* addressText, const char* keyword);

}  // namespace kelpanto::nodelist
