#include "files/candidate_names.h"

#include <cinttypes>
#include <cstdio>
#include <utility>

#include "text/ascii.h"

namespace kelpanto::files {

namespace {

constexpr std::string_view kSequenceCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kDayCodes[] = {"MO", "TU", "WE", "TH", "FR", "SA", "SU"};
constexpr int kNumberedNames = 1000;

bool isHexDigit(char c) { return text::asciiHexValue(c) >= 0; }

}  // namespace

NameParts splitSourceName(std::string_view sourcePath) {
  std::size_t slash = sourcePath.rfind('/');
  std::string_view part =
      slash == std::string_view::npos ? sourcePath : sourcePath.substr(slash + 1);
  std::size_t dot = part.rfind('.');
  std::string_view name = part.substr(0, dot);
  std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : part.substr(dot);
  return {std::string(name.substr(0, kMaxNamePartLength)),
          std::string(extension.substr(0, kMaxNamePartLength))};
}

bool isBundleName(const NameParts& parts) {
  if (parts.name.size() != 8 || parts.extension.size() != 4) return false;
  for (char c : parts.name) {
    if (!isHexDigit(c)) return false;
  }
  for (std::string_view day : kDayCodes) {
    if (text::asciiUpper(parts.extension[1]) == day[0] &&
        text::asciiUpper(parts.extension[2]) == day[1])
      return true;
  }
  return false;
}

bool isPacketName(const NameParts& parts) {
  return text::equalIgnoringAsciiCase(parts.extension, ".pkt");
}

CandidateNames::CandidateNames(NameParts parts, std::uint32_t packetStart)
    : parts_(std::move(parts)),
      bundle_(isBundleName(parts_)),
      packet_(isPacketName(parts_)),
      packetStart_(packetStart) {}

bool CandidateNames::nextPacketName(int index, std::string* fileName) const {
  if (index >= kPacketNames) return false;
  // Digits in the letter case of the extension: "0a1b2c3d.pkt", "0A1B2C3D.PKT".
  bool upper = parts_.extension == ".PKT";
  char name[16];
  std::snprintf(name, sizeof name, upper ? "%08" PRIX32 : "%08" PRIx32,
                static_cast<std::uint32_t>(packetStart_ + static_cast<std::uint32_t>(index)));
  *fileName = name + parts_.extension;
  return true;
}

bool CandidateNames::next(std::string* fileName) {
  int index = index_++;
  if (index == 0) {
    *fileName = parts_.name + parts_.extension;
    return true;
  }
  index -= 1;
  if (packet_) {
    if (nextPacketName(index, fileName)) return true;
    index_ = index_ - 1;
    return false;
  }
  if (bundle_) {
    if (index < static_cast<int>(kSequenceCharacters.size())) {
      *fileName = parts_.name + parts_.extension;
      fileName->back() = kSequenceCharacters[static_cast<std::size_t>(index)];
      return true;
    }
    index -= static_cast<int>(kSequenceCharacters.size());
  }
  if (index < kNumberedNames) {
    char extension[16];
    std::snprintf(extension, sizeof extension, ".%03d", index);
    *fileName = parts_.name + extension;
    return true;
  }
  index_ = index_ - 1;  // stay at the end however often asked
  return false;
}

}  // namespace kelpanto::files
