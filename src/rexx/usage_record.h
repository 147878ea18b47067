// The usage record: which version last ran the loader, and how many loads
// there have been, kept in the profile under "Quenlor" / "Kelpanto".
#pragma once

#include <array>
#include <cstdint>

namespace kelpanto::rexx {

struct UsageRecord {
  std::uint16_t versionMajor = 0;
  std::uint16_t versionMinor = 0;
  std::uint32_t loadCount = 0;
};

inline constexpr std::size_t kUsageRecordSize = 8;

UsageRecord decodeUsageRecord(const std::array<unsigned char, kUsageRecordSize>& bytes);
std::array<unsigned char, kUsageRecordSize> encodeUsageRecord(const UsageRecord& record);

// One more load, stamped with this library's version. Failures of the
// profile go unreported: they must never stop a script from loading.
void countLoad();

}  // namespace kelpanto::rexx
