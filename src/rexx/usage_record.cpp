#include "rexx/usage_record.h"

#include <cstring>

#include "kelpanto.h"
#include "platform/little_endian.h"
#include "platform/profile_store.h"

namespace kelpanto::rexx {

namespace {

constexpr const char kApplication[] = "Quenlor";
constexpr const char kKey[] = "Kelpanto";

void stampLoad(unsigned char* data, std::size_t size, void*) {
  std::array<unsigned char, kUsageRecordSize> bytes{};
  std::memcpy(bytes.data(), data, size);
  UsageRecord record = decodeUsageRecord(bytes);
  record.loadCount += 1;  // wraps to 0 after 4294967295
  record.versionMajor = KELPANTO_VERSION_MAJOR;
  record.versionMinor = KELPANTO_VERSION_MINOR;
  bytes = encodeUsageRecord(record);
  std::memcpy(data, bytes.data(), size);
}

}  // namespace

UsageRecord decodeUsageRecord(const std::array<unsigned char, kUsageRecordSize>& bytes) {
  return {platform::readLe16(&bytes[0]), platform::readLe16(&bytes[2]),
          platform::readLe32(&bytes[4])};
}

std::array<unsigned char, kUsageRecordSize> encodeUsageRecord(const UsageRecord& record) {
  std::array<unsigned char, kUsageRecordSize> bytes{};
  platform::writeLe16(&bytes[0], record.versionMajor);
  platform::writeLe16(&bytes[2], record.versionMinor);
  platform::writeLe32(&bytes[4], record.loadCount);
  return bytes;
}

void countLoad() {
  std::array<unsigned char, kUsageRecordSize> data{};
  platform::updateProfileData(kApplication, kKey, data.data(), data.size(), stampLoad, nullptr);
}

}  // namespace kelpanto::rexx
