#include "rexx/usage_record.h"

#include <cstring>

#include "kelpanto.h"
#include "platform/profile_store.h"

namespace kelpanto::rexx {

namespace {

constexpr const char kApplication[] = "Quenlor";
constexpr const char kKey[] = "Kelpanto";

std::uint16_t load16(const unsigned char* p) {
  return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t load32(const unsigned char* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
void store16(unsigned char* p, std::uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}
void store32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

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
  return {load16(&bytes[0]), load16(&bytes[2]), load32(&bytes[4])};
}

std::array<unsigned char, kUsageRecordSize> encodeUsageRecord(const UsageRecord& record) {
  std::array<unsigned char, kUsageRecordSize> bytes{};
  store16(&bytes[0], record.versionMajor);
  store16(&bytes[2], record.versionMinor);
  store32(&bytes[4], record.loadCount);
  return bytes;
}

void countLoad() {
  std::array<unsigned char, kUsageRecordSize> data{};
  platform::updateProfileData(kApplication, kKey, data.data(), data.size(), stampLoad, nullptr);
}

}  // namespace kelpanto::rexx
